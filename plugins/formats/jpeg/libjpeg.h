// jpeglib.h uses size_t and FILE without declaring them; it must come after them.
#pragma once

// clang-format off
#include <stddef.h>
#include <stdio.h>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
