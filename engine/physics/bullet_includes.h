// Private: the Bullet headers, read as system headers so their warnings stay out of the build.
#pragma once
#pragma GCC system_header

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
