// The Windows test driver: start programs and act on their windows as a user would, and read what a screen
// reader would. Link `win_test_driver`.
#pragma once

#include "tests/win/accessibility_driver.h"
#include "tests/win/png_writer.h"
#include "tests/win/test_process.h"
#include "tests/win/tree_view_driver.h"
#include "tests/win/window_capture.h"
#include "tests/win/window_driver.h"
