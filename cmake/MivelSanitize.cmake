# Sanitizer builds: -DMIVEL_SANITIZE=address,undefined or -DMIVEL_SANITIZE=thread.
# Every target of the project is instrumented (app, tests, benchmarks); Qt, glib and the other
# Debian libraries are not. scripts/sanitize.sh builds into build-asan/ and build-tsan/ and sets
# the run-time options and suppressions (tests/sanitizers/).
set(MIVEL_SANITIZE "" CACHE STRING
    "Sanitizers for every target: address,undefined or thread (empty: none)")
if(MIVEL_SANITIZE)
  string(REPLACE "," ";" _mivel_sanitizers "${MIVEL_SANITIZE}")
  foreach(s IN LISTS _mivel_sanitizers)
    if(NOT s MATCHES "^(address|undefined|thread)$")
      message(FATAL_ERROR "MIVEL_SANITIZE: \"${s}\" is not one of address, undefined, thread")
    endif()
  endforeach()
  if("thread" IN_LIST _mivel_sanitizers AND "address" IN_LIST _mivel_sanitizers)
    message(FATAL_ERROR "MIVEL_SANITIZE: thread can't be combined with address")
  endif()
  set(_mivel_sanitize_flags -fsanitize=${MIVEL_SANITIZE} -fno-omit-frame-pointer)
  if("undefined" IN_LIST _mivel_sanitizers)
    # Undefined behaviour stops the test that meets it, so a finding can't pass as a warning.
    # Suppressions (tests/sanitizers/ubsan.supp) apply only to checks that can recover, so each
    # check that has a suppression line is made recoverable again; UBSAN_OPTIONS' halt_on_error
    # still stops the test at any report of it that no line matches.
    list(APPEND _mivel_sanitize_flags -fno-sanitize-recover=undefined
         -fsanitize-recover=nonnull-attribute)
  endif()
  # Instrumented programs run several times slower (window tests most, with the full stacks the
  # leak suppressions need): every test's time limit is scaled by this.
  set(MIVEL_TEST_TIME_SCALE 6)
  add_compile_options(${_mivel_sanitize_flags})
  add_link_options(${_mivel_sanitize_flags})
  message(STATUS "Sanitizers: ${MIVEL_SANITIZE}")
endif()
if(NOT MIVEL_TEST_TIME_SCALE)
  set(MIVEL_TEST_TIME_SCALE 1)
endif()
if(NOT MIVEL_TEST_TIME_SCALE EQUAL 1)
  # Tests whose properties are set one by one (wrapped, desktop and end-to-end runs) get the
  # same scale: the built-in command is wrapped here, once, for the whole tree.
  function(set_tests_properties)
    # Each argument as it was written (ARGV<n> keeps a value's ";"), its TIMEOUT scaled.
    set(call "_set_tests_properties(")
    set(scale_next FALSE)
    math(EXPR last "${ARGC} - 1")
    foreach(i RANGE 0 ${last})
      set(word "${ARGV${i}}")
      if(scale_next)
        math(EXPR word "${word} * ${MIVEL_TEST_TIME_SCALE}")
        set(scale_next FALSE)
      elseif(word STREQUAL "TIMEOUT")
        set(scale_next TRUE)
      endif()
      string(APPEND call " [==[${word}]==]")
    endforeach()
    string(APPEND call ")")
    cmake_language(EVAL CODE "${call}")
  endfunction()
endif()
