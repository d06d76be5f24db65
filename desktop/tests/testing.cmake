# corvanta_unit_test(<name> SOURCES ... [LIBS ...]): a GoogleTest program run by CTest; in the
# Windows build it runs under Wine through the cross-compiling emulator.
function(corvanta_unit_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock ${ARG_LIBS})
  corvanta_strict(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "unit;${ARG_LABELS}")
endfunction()

# A test of the real web engine (WebKitGTK), in an X display of its own.
function(corvanta_engine_test target)
  add_test(NAME ${target} COMMAND xvfb-run -a $<TARGET_FILE:${target}>)
  set_tests_properties(${target} PROPERTIES
    LABELS "engine"
    TIMEOUT 300
    ENVIRONMENT "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1;NO_AT_BRIDGE=1;WEBKIT_DISABLE_COMPOSITING_MODE=1;GDK_BACKEND=x11")
endfunction()
