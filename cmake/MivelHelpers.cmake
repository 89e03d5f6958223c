# Warnings for our own code only.
function(mivel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# mivel_add_library(<area> SOURCES ... [DEPS ...])
# One static library per area, named mivel_<area>, with the area folder on the include path
# so that other areas include "<area>/<file>.h".
function(mivel_add_library area)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(mivel_${area} STATIC ${ARG_SOURCES})
  target_include_directories(mivel_${area} PUBLIC ${PROJECT_SOURCE_DIR}/Mivan)
  target_link_libraries(mivel_${area} PUBLIC ${ARG_DEPS})
  mivel_warnings(mivel_${area})
endfunction()

# mivel_add_test(<name> [RUN_SERIAL] SOURCES ... [DEPS ...] [LABELS ...] [TIMEOUT s])
# A GoogleTest executable; its cases are registered with CTest one by one. RUN_SERIAL keeps
# other tests from running beside its cases (timing-sensitive desktop tests); DESKTOP makes each
# case take one of the desktops CTest hands out (build/desktops.json), like the end-to-end runs (each starts its
# own X server, bus and window manager; tests/e2e/CMakeLists.txt).
function(mivel_add_test name)
  # WRAPPED: a gtest filter of suites that only a wrapper script runs (a real keyring, the real
  # portal): they are left out of discovery, so no copy of them runs, and skips, outside it.
  cmake_parse_arguments(ARG "RUN_SERIAL;DESKTOP" "TIMEOUT;WRAPPED;PLATFORM" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE mivel_testsupport ${ARG_DEPS})
  mivel_warnings(${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * ${MIVEL_TEST_TIME_SCALE}")
  # One variable per property: gtest_discover_tests splits a property value at ";", so a
  # second variable inside ENVIRONMENT would be lost.
  # PLATFORM: another Qt platform for the test's windows ("offscreen:configfile=<screens>.json")
  if(NOT ARG_PLATFORM)
    set(ARG_PLATFORM offscreen)
  endif()
  set(props TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=${ARG_PLATFORM}"
      ENVIRONMENT_MODIFICATION "MIVEL_TEST_FIXTURES=set:${PROJECT_SOURCE_DIR}/tests/fixtures")
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  if(ARG_RUN_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  if(ARG_DESKTOP)
    list(APPEND props RESOURCE_GROUPS desktops:1)
  endif()
  if(ARG_WRAPPED)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${ARG_WRAPPED}" PROPERTIES ${props})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
  endif()
endfunction()
