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
  add_compile_options(${_mivel_sanitize_flags})
  add_link_options(${_mivel_sanitize_flags})
  message(STATUS "Sanitizers: ${MIVEL_SANITIZE}")
endif()
