// OpenGL entry points for the desktop build: core functions come straight from the system
// libGL (Mesa exports every GL 3.3 function), so no loader is needed.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
