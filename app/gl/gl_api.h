// OpenGL entry points. The desktop's core functions come straight from the system libGL (Mesa
// exports every GL 3.3 function), so no loader is needed; in the browser the same calls are
// WebGL 2 through emscripten's OpenGL ES 3.0 headers.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#endif
