// The layer-shell protocol's client header, generated at build time. It
// names a parameter "namespace", a C++ keyword: renamed while it is read.
#ifndef SORVANE_LAYER_SHELL_H
#define SORVANE_LAYER_SHELL_H

#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client.h"
#undef namespace

#endif
