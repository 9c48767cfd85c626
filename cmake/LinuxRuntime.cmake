# fw_link_runtime_in(TARGET): a Linux shared object that carries its own C++
# runtime, hidden, so that no host's libstdc++ can clash with it, and still
# loads on glibc 2.31. The unwinder comes from libgcc_s.so.1, which every glibc
# system has (the static one needs glibc 2.35's _dl_find_object); the names the
# runtime and our code would bind to newer glibc versions are wrapped
# (module/GlibcFloor.cpp); libdl is named for dlopen on systems before 2.34;
# and the runtime's emergency pool goes back on unload (module/RuntimeRelease.cpp).
function(fw_link_runtime_in target)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/module/GlibcFloor.cpp ${CMAKE_SOURCE_DIR}/module/RuntimeRelease.cpp)
  target_link_options(${target} PRIVATE -static-libstdc++ -shared-libgcc
    -Wl,--wrap=dlopen,--wrap=dlsym,--wrap=__libc_single_threaded,--wrap=arc4random,--wrap=close_range)
  target_link_libraries(${target} PRIVATE -Wl,--push-state,--no-as-needed -l:libdl.so.2 -Wl,--pop-state)
endfunction()
