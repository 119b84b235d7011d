#include "core/marloexport.h"
