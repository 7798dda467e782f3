// Private: the Bullet headers, read as system headers so their warnings stay out of the build.
#pragma once
#pragma GCC system_header

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>
