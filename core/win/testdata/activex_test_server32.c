/* A 32-bit COM server library, built with the 64-bit toolchain's 32-bit mode and no runtime: only its
   image matters to the tests, which cannot load it into a 64-bit process. */
typedef long HRESULT;

__declspec(dllexport) HRESULT __stdcall DllRegisterServer(void) { return 0; }
__declspec(dllexport) HRESULT __stdcall DllUnregisterServer(void) { return 0; }
int __stdcall DllMain(void* instance, unsigned long reason, void* reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return 1;
}
