# glademark_add_test(NAME SOURCES src... LIBS lib...)
# Adds one Qt Test executable and pins the environment every test runs in:
# no display, a Russian locale, a private runtime folder and a fresh common
# application-data folder, so no test touches the user's files.
function(glademark_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} glademark_testsupport Qt6::Test)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(rt ${CMAKE_BINARY_DIR}/test-runtime/${name})
  set(data ${CMAKE_BINARY_DIR}/test-appdata/${name})
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -E env
      QT_QPA_PLATFORM=offscreen
      LANG=ru_RU.UTF-8 LC_CTYPE=C.UTF-8 LANGUAGE=ru
      XDG_RUNTIME_DIR=${rt}
      GLADEMARK_COMMON_APPDATA=${data}
      ${CMAKE_COMMAND}
        -DEXE=$<TARGET_FILE:${name}> -DRUNTIME=${rt} -DDATA=${data}
        -P ${CMAKE_SOURCE_DIR}/cmake/RunTest.cmake)
  # A dialog left open or a wait that never ends fails the test instead of stalling the run.
  set_tests_properties(${name} PROPERTIES TIMEOUT 120)
endfunction()
