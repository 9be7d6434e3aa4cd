// Owning wrappers for Windows handles: one move-only template, one alias per handle kind, each alias
// naming the value that means "no handle" and the function that frees it. Plus a scope guard.
#pragma once

#include <windows.h>

#include <utility>

namespace dux::win {

// Owns one handle of type T. `Traits` supplies `static T Invalid()` and `static void Close(T)`.
// get() borrows, release() gives up ownership, reset() frees and takes another, put() frees and hands
// out the address for an API that writes a new handle into it.
template <typename T, typename Traits>
class UniqueAny {
 public:
  using pointer = T;

  UniqueAny() noexcept : value_(Traits::Invalid()) {}
  explicit UniqueAny(T value) noexcept : value_(value) {}
  UniqueAny(UniqueAny&& other) noexcept : value_(other.release()) {}
  UniqueAny& operator=(UniqueAny&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueAny(const UniqueAny&) = delete;
  UniqueAny& operator=(const UniqueAny&) = delete;
  ~UniqueAny() { reset(); }

  T get() const noexcept { return value_; }
  bool is_valid() const noexcept { return value_ != Traits::Invalid(); }
  explicit operator bool() const noexcept { return is_valid(); }

  [[nodiscard]] T release() noexcept { return std::exchange(value_, Traits::Invalid()); }
  void reset(T value = Traits::Invalid()) noexcept {
    const T old = std::exchange(value_, value);
    if (old != Traits::Invalid()) Traits::Close(old);
  }
  T* put() noexcept {
    reset();
    return &value_;
  }
  void swap(UniqueAny& other) noexcept { std::swap(value_, other.value_); }

 private:
  T value_;
};

// Traits for a handle whose "none" is a constant and that a plain function frees.
template <typename T, auto CloseFn, auto InvalidValue>
struct HandleTraits {
  static T Invalid() noexcept { return reinterpret_cast<T>(InvalidValue); }
  static void Close(T value) noexcept { CloseFn(value); }
};

namespace detail {
inline void CloseKernelHandle(HANDLE h) noexcept { ::CloseHandle(h); }
inline void CloseKey(HKEY h) noexcept { ::RegCloseKey(h); }
inline void DestroyWindowHandle(HWND h) noexcept { ::DestroyWindow(h); }
inline void UnloadLibrary(HMODULE h) noexcept { ::FreeLibrary(h); }
inline void DestroyIconHandle(HICON h) noexcept { ::DestroyIcon(h); }
inline void DeleteGdiObject(HGDIOBJ h) noexcept { ::DeleteObject(h); }
inline void CloseFind(HANDLE h) noexcept { ::FindClose(h); }
inline void FreeLocal(HLOCAL h) noexcept { ::LocalFree(h); }
constexpr intptr_t kNull = 0;
constexpr intptr_t kInvalidHandleValue = -1;  // INVALID_HANDLE_VALUE
}  // namespace detail

// Kernel objects whose "none" is null: processes, threads, events, mutexes, file mappings.
using UniqueHandle = UniqueAny<HANDLE, HandleTraits<HANDLE, detail::CloseKernelHandle, detail::kNull>>;
// Files and other objects whose "none" is INVALID_HANDLE_VALUE (CreateFileW, CreateToolhelp32Snapshot).
using UniqueHFile = UniqueAny<HANDLE, HandleTraits<HANDLE, detail::CloseKernelHandle, detail::kInvalidHandleValue>>;
// FindFirstFileW; "none" is INVALID_HANDLE_VALUE.
using UniqueHFind = UniqueAny<HANDLE, HandleTraits<HANDLE, detail::CloseFind, detail::kInvalidHandleValue>>;
using UniqueHKey = UniqueAny<HKEY, HandleTraits<HKEY, detail::CloseKey, detail::kNull>>;
using UniqueHWnd = UniqueAny<HWND, HandleTraits<HWND, detail::DestroyWindowHandle, detail::kNull>>;
using UniqueHModule = UniqueAny<HMODULE, HandleTraits<HMODULE, detail::UnloadLibrary, detail::kNull>>;
using UniqueHIcon = UniqueAny<HICON, HandleTraits<HICON, detail::DestroyIconHandle, detail::kNull>>;
using UniqueHLocal = UniqueAny<HLOCAL, HandleTraits<HLOCAL, detail::FreeLocal, detail::kNull>>;

// GDI objects (bitmaps, brushes, fonts, pens, regions), each alias keeping its own type.
template <typename T>
using UniqueGdi = UniqueAny<T, HandleTraits<T, detail::DeleteGdiObject, detail::kNull>>;
using UniqueHBitmap = UniqueGdi<HBITMAP>;
using UniqueHBrush = UniqueGdi<HBRUSH>;
using UniqueHFont = UniqueGdi<HFONT>;
using UniqueHPen = UniqueGdi<HPEN>;
using UniqueHRgn = UniqueGdi<HRGN>;

// A COM interface pointer that releases its reference.
template <typename I>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  explicit ComPtr(I* p) noexcept : p_(p) {}  // takes over the caller's reference
  ComPtr(ComPtr&& other) noexcept : p_(other.release()) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() { reset(); }

  I* get() const noexcept { return p_; }
  I* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  [[nodiscard]] I* release() noexcept { return std::exchange(p_, nullptr); }
  void reset(I* p = nullptr) noexcept {
    if (I* old = std::exchange(p_, p)) old->Release();
  }
  I** put() noexcept {
    reset();
    return &p_;
  }
  void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

 private:
  I* p_ = nullptr;
};

// Runs a function when the scope ends, unless release() was called first (commit-or-undo).
template <typename F>
class ScopeExit {
 public:
  explicit ScopeExit(F f) noexcept : f_(std::move(f)) {}
  ScopeExit(ScopeExit&& other) noexcept : f_(std::move(other.f_)), active_(std::exchange(other.active_, false)) {}
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  ScopeExit& operator=(ScopeExit&&) = delete;
  ~ScopeExit() {
    if (active_) f_();
  }
  void release() noexcept { active_ = false; }

 private:
  F f_;
  bool active_ = true;
};

template <typename F>
[[nodiscard]] ScopeExit<F> scope_exit(F f) noexcept {
  return ScopeExit<F>(std::move(f));
}

}  // namespace dux::win
