// Pictures of windows, so that a person can look at what a test saw.
#pragma once

#include <windows.h>

#include "tests/win/png_writer.h"
#include "tests/win/test_process.h"

namespace setup::test {

// The window as it shows on the screen, frame included. The window is raised above the others (without
// activating it) and the picture is taken once two successive captures agree, so that painting has finished.
// Raises EDriverError when the window is gone, hidden or minimised.
Image CaptureWindow(HWND window, Timeout timeout = kDefaultTimeout);
// CaptureWindow written as a PNG file; the file's folder must exist.
void SaveWindowPng(HWND window, const String& path, Timeout timeout = kDefaultTimeout);

}  // namespace setup::test
