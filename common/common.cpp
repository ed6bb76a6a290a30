// Anchor for the common library; most of common/ is header-only.
#include "common/bytecodec.h"
#include "common/signature.h"
