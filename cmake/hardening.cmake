# Builds that are not for the sanitizers are hardened as Debian's own packages are
# (dpkg-buildflags with DEB_BUILD_MAINT_OPTIONS=hardening=+all): a strong stack protector,
# _FORTIFY_SOURCE (it needs the optimiser, so not in Debug builds), format strings checked,
# a position-independent program, and full RELRO (the relocations read-only once resolved, all
# at start). The Windows program gets the stack protector (MinGW's libssp, linked statically as
# the rest of the runtime) and, explicitly, ASLR with high entropy and a non-executable stack
# and heap.
if(CORVANTA_SANITIZE OR CORVANTA_FUZZ)
  return()
endif()
add_compile_options(-fstack-protector-strong)
if(WIN32)
  add_link_options(-fstack-protector-strong LINKER:--dynamicbase LINKER:--high-entropy-va
                   LINKER:--nxcompat)
else()
  add_compile_options(-Wformat -Werror=format-security)
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
