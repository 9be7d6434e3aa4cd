/* Stands in for the product's registration program Elevator.exe: appends its command line to the file
   named by the environment variable VORN_ELEVATOR_MARKER. */
#include <windows.h>

int main(void) {
  wchar_t path[MAX_PATH];
  if (!GetEnvironmentVariableW(L"VORN_ELEVATOR_MARKER", path, MAX_PATH)) return 1;
  HANDLE file = CreateFileW(path, FILE_APPEND_DATA, 0, NULL, OPEN_ALWAYS, 0, NULL);
  if (file == INVALID_HANDLE_VALUE) return 1;
  const wchar_t* line = GetCommandLineW();
  DWORD written = 0;
  WriteFile(file, line, (DWORD)(lstrlenW(line) * sizeof(wchar_t)), &written, NULL);
  CloseHandle(file);
  return 0;
}
