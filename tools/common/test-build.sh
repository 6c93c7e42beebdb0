# The build configuration of the test runs, sourced by tools/test and
# tools/edit-sessions (root: the tree's top).  Warnings are errors; with
# "--sanitize" it is a debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize/ (or
# $KST_SANITIZE_BUILD_DIR), assertions live, that stops at the first fault
# with its stack.
kst_test_build() {
  export KST_CMAKE_ARGS="${KST_CMAKE_ARGS:-} -DKST_WERROR=ON"
  if [ "${1:-}" = "--sanitize" ]; then
    export KST_BUILD_DIR=${KST_SANITIZE_BUILD_DIR:-$root/build-sanitize}
    export KST_CMAKE_ARGS="$KST_CMAKE_ARGS -DCMAKE_BUILD_TYPE=Debug -DKST_SANITIZE=ON"
    export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
    export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tools/sanitize-leaks.supp:print_suppressions=0}"
  fi
}
