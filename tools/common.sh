# Pieces that several tools scripts share; sourced by them, not run.

# Copies the source tree $1 into the folder $2 without what local builds
# leave in it (objects, src/Makevars, private libraries, tarballs, check
# and demo output), so that a build from the copy sees a clean tree.
copy_tree() {
  mkdir -p "$2"
  tar -C "$1" --exclude=./.git --exclude=./.lib --exclude='./src/*.o' --exclude='./src/kernels/*.o' \
      --exclude='./src/*.so' --exclude=./src/Makevars --exclude='./*.tar.gz' \
      --exclude=./velmora.Rcheck --exclude=./demo-output -cf - . |
    tar -C "$2" -xf -
}

# The test files that call the compiled code (the samplers, the special
# functions, their R interface and the odd-input and gctorture sweeps), as
# a VELMORA_TEST_FILTER for tools/run-tests.R; the copula layer above them
# is R code and runs in tools/test.
native_test_filter='^(known-answers|registration|special|rstable|retstable|retstable-r|log|sibuya|joe|frank|odd-input|gctorture|r-interface|variates-log|ecopula|sample-kernels)$'
