# corvanta_e2e_test(<name> <script> LABELS ... [ENVIRONMENT ...]): a suite of the program in the
# real engine, against the ERP test server at the compiled-in address.
#
# Where this machine lets a test have a network namespace of its own, each suite runs in one and
# the suites run in parallel; elsewhere they take turns on the one address.
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/own_network.sh true
  RESULT_VARIABLE _corvanta_own_network OUTPUT_QUIET ERROR_QUIET)

function(corvanta_e2e_test name script)
  cmake_parse_arguments(ARG "" "" "LABELS;ENVIRONMENT" ${ARGN})
  set(command ${Python3_EXECUTABLE} ${script} -v)
  if(_corvanta_own_network EQUAL 0)
    list(PREPEND command ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/own_network.sh)
  endif()
  set(environment "CORVANTA_E2E_PROGRAM=$<TARGET_FILE:corvanta-erp>"
                  "CORVANTA_E2E_ERP_URL=${CORVANTA_ERP_URL}" ${ARG_ENVIRONMENT})
  add_test(NAME ${name} COMMAND ${command} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES
    LABELS "${ARG_LABELS}"
    TIMEOUT 1200
    ENVIRONMENT "${environment}")
  if(NOT _corvanta_own_network EQUAL 0)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK e2e_erp_server)
  endif()
endfunction()
