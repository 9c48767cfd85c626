// Compiled into each Linux shared object that links the C++ runtime in (the
// VST 2 plug-ins, the LV2 UI libraries). That runtime allocates its emergency
// exception pool when the library loads and never frees it, so every dlopen
// and dlclose by a scanning host would lose that block. The runtime's
// own release function hands it back as the library unloads; by then none of
// the library's code runs, so no exception can still need the pool.
namespace __gnu_cxx {
void __freeres() noexcept;
}

namespace {

__attribute__((destructor)) void releaseRuntime() { __gnu_cxx::__freeres(); }

} // namespace
