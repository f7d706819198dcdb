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

# The content of the source tree $1 that a build of the package takes
# (what copy_tree copies, without the tests and benchmarks, which the
# installed package does not hold), as one SHA-256 hash: file names and
# contents, in a fixed order.
source_hash() {
  (cd "$1" && find . \( -path ./.git -o -path ./.lib -o -path ./velmora.Rcheck \
        -o -path ./demo-output -o -path ./tests -o -path ./bench \) -prune -o \
        -type f ! -name '*.o' ! -name '*.so' ! -name '*.tar.gz' \
        ! -path ./src/Makevars -print | LC_ALL=C sort |
     while IFS= read -r f; do printf '%s\n' "$f"; sha256sum < "$f"; done) |
    sha256sum | cut -c1-64
}

# The test files that call the compiled code (the samplers, the special
# functions, their R interface, the odd-input and gctorture sweeps and the
# copula layer's kernels), as a VELMORA_TEST_FILTER for tools/run-tests.R;
# the rest of the copula layer runs in tools/test.
native_test_filter='^(known-answers|registration|special|rstable|retstable|retstable-r|log|sibuya|joe|frank|odd-input|gctorture|r-interface|variates-log|ecopula|concordance|kernels|sample-kernels)$'
