# Each known answer fixes the exact result of a registered routine for a
# seed and the position of the uniform stream right after the call.

known <- source(test_path("fixtures", "known-answers.R"))$value

for (case in known) {
  test_that(sprintf("%s reproduces its known answer for seed %d",
                    case$routine, case$seed), {
    set.seed(case$seed)
    res <- do.call(vcall, c(list(case$routine), case$args))
    expect_identical(res, case$result)
    expect_identical(runif(1), case$next_uniform)
  })
}
