/* Stands in for a COM server library: DllUnregisterServer appends a line to the file named by the
   environment variable VORN_ACTIVEX_MARKER. */
#include <windows.h>

__declspec(dllexport) HRESULT WINAPI DllUnregisterServer(void) {
  wchar_t path[MAX_PATH];
  if (!GetEnvironmentVariableW(L"VORN_ACTIVEX_MARKER", path, MAX_PATH)) return E_FAIL;
  HANDLE file = CreateFileW(path, FILE_APPEND_DATA, 0, NULL, OPEN_ALWAYS, 0, NULL);
  if (file == INVALID_HANDLE_VALUE) return E_FAIL;
  DWORD written = 0;
  WriteFile(file, "unregistered\n", 13, &written, NULL);
  CloseHandle(file);
  return S_OK;
}
