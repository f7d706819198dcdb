## rnacopula(): the two-level shorthand for rnac() on a nacModel.

## |actual - expected| <= tol, with the label in the failure message
expect_near <- function(actual, expected, tol, label) {
    expect_true(abs(actual - expected) <= tol,
                label = sprintf("%s: %.4f against %.4f (tolerance %g)",
                                label, actual, expected, tol))
}

## Kendall's tau of two columns
ktau <- function(U, i, j) cor(U[, i], U[, j], method = "kendall")

## One case per family: root tau about 0.2-0.35, children about 0.5-0.75.
nac_cases <- list(
    list(family = "Clayton", theta0 = 1,   theta1 = c(3, 6)),
    list(family = "Gumbel",  theta0 = 1.5, theta1 = c(2.5, 4)),
    list(family = "Frank",   theta0 = 3,   theta1 = c(7, 12)),
    list(family = "Joe",     theta0 = 1.5, theta1 = c(3, 5)))

test_that("Kendall's tau within and across the children matches the families", {
    ## n = 2000: the standard error of a tau estimate is at most about
    ## 0.015, and pairs across the children share V0, so their errors are
    ## correlated; 0.05 is more than 3 standard errors.
    n <- 2000
    for (cs in nac_cases) {
        set.seed(20260)
        U <- rnacopula(n, cs$family, cs$theta0, cs$theta1, d = c(2, 2),
                       d0 = 1)
        expect_identical(dim(U), c(2000L, 5L))
        tau <- cor(U, method = "kendall")
        ## columns: 1 = root, 2:3 = child 1, 4:5 = child 2
        block <- c(0, 1, 1, 2, 2)
        for (i in 1:4) for (j in (i + 1):5) {
            theta <- if (block[i] == block[j] && block[i] > 0)
                cs$theta1[block[i]] else cs$theta0
            expect_near(tau[i, j], theta2tau(cs$family, theta), 0.05,
                        sprintf("%s tau[%d, %d]", cs$family, i, j))
        }
    }
})

test_that("every margin is standard uniform", {
    for (cs in nac_cases) {
        set.seed(77)
        U <- rnacopula(2000, cs$family, cs$theta0, cs$theta1, d = c(1, 2),
                       d0 = 1)
        expect_true(all(U > 0 & U < 1))
        for (j in seq_len(ncol(U)))
            expect_gt(ks.test(U[, j], "punif")$p.value, 1e-4,
                      label = sprintf("%s column %d KS p-value",
                                      cs$family, j))
    }
})

test_that("rnacopula() is rnac() on the two-level model, theta1 == theta0 included", {
    for (cs in nac_cases) {
        f <- cs$family
        theta1 <- c(cs$theta1[1], cs$theta0, cs$theta1[2])
        m <- nacModel(f, cs$theta0, 1:2,
                      list(nacModel(f, theta1[1], 3:4), nacModel(f, theta1[2], 5),
                           nacModel(f, theta1[3], 6:7)))
        expect_identical(with_seed(5, rnacopula(50, tolower(f), cs$theta0, theta1,
                                                c(2, 1, 2), d0 = 2)),
                         with_seed(5, rnac(50, m)), label = f)
    }
    m <- nacModel("AMH", 0.2, integer(0), list(nacModel("AMH", 0.5, 1:2), nacModel("AMH", 0.7, 3)))
    expect_identical(with_seed(6, rnacopula(30, "AMH", 0.2, c(0.5, 0.7), c(2, 1))),
                     with_seed(6, rnac(30, m)))
})

test_that("the same seed gives the same matrix", {
    for (cs in nac_cases) {
        a <- with_seed(11, rnacopula(200, cs$family, cs$theta0, cs$theta1,
                                     c(3, 2)))
        b <- with_seed(11, rnacopula(200, cs$family, cs$theta0, cs$theta1,
                                     c(3, 2)))
        expect_identical(a, b)
        set.seed(12)
        expect_false(identical(a$value, rnacopula(200, cs$family, cs$theta0,
                                                  cs$theta1, c(3, 2))))
    }
})

test_that("boundary parameters and sizes", {
    ## independence at the root (Gumbel and Joe theta0 = 1), equal
    ## parameters everywhere, n = 0 and a root without variables
    set.seed(3)
    U <- rnacopula(2000, "Gumbel", 1, c(1, 3), c(2, 2), d0 = 1)
    expect_near(ktau(U, 2, 3), 0, 0.05, "Gumbel(1) child")
    expect_near(ktau(U, 4, 5), theta2tau("Gumbel", 3), 0.05, "Gumbel(3) child")
    expect_near(ktau(U, 1, 4), 0, 0.05, "Gumbel(1) root")
    U <- rnacopula(2000, "Joe", 1, 1, 2)
    expect_near(ktau(U, 1, 2), 0, 0.05, "Joe(1)")
    U <- rnacopula(2000, "Clayton", 2, c(2, 2), c(1, 1))
    expect_near(ktau(U, 1, 2), theta2tau("Clayton", 2), 0.05, "Clayton(2) everywhere")
    expect_identical(dim(rnacopula(0, "Frank", 2, 3, 4, d0 = 1)), c(0L, 5L))
    expect_identical(dim(rnacopula(3L, "Joe", 2, c(2, 2, 3), c(1, 2, 3))),
                     c(3L, 6L))
})

bad_nacopula <- list(
    list(quote(rnacopula(-1, "Clayton", 1, 2, 2)),
         "'n' must be a single whole number in [0, 2147483647] or a numeric vector of length > 1"),
    list(quote(rnacopula(2.5, "Clayton", 1, 2, 2)),
         "'n' must be a single whole number in [0, 2147483647] or a numeric vector of length > 1"),
    list(quote(rnacopula(2^31, "Clayton", 1, 2, 2)),
         "'n' must be a single whole number in [0, 2147483647] or a numeric vector of length > 1"),
    list(quote(rnacopula(10, "Ali", 1, 2, 2)),
         "'family' must be one of \"AMH\", \"Clayton\", \"Frank\", \"Gumbel\", \"Joe\""),
    list(quote(rnacopula(10, "Clayton", 0, 2, 2)),
         "'theta0' must be a single number in (0, 1e+300] for the Clayton family"),
    list(quote(rnacopula(10, "Gumbel", 0.9, 2, 2)),
         "'theta0' must be a single number in [1, 1e+300] for the Gumbel family"),
    list(quote(rnacopula(10, "Joe", c(1, 2), 2, 2)),
         "'theta0' must be a single number in [1, 1e+300] for the Joe family"),
    list(quote(rnacopula(10, "Joe", NA, 2, 2)),
         "'theta0' must be a single number in [1, 1e+300] for the Joe family"),
    list(quote(rnacopula(10, "Frank", 2, c(3, Inf), c(2, 2))),
         "'theta1' must be a numeric vector with values in (0, 700] for the Frank family"),
    list(quote(rnacopula(10, "Frank", 2, c(3, 800), c(2, 2))),
         "'theta1' must be a numeric vector with values in (0, 700] for the Frank family"),
    list(quote(rnacopula(10, "Gumbel", 2, c(3, 1.5), c(2, 2))),
         "'theta1' must have values >= 'theta0' (the children must be at least as dependent as the root)"),
    list(quote(rnacopula(10, "Clayton", 1, c(2, 3), c(2, 0))),
         "'d' must be a vector of positive whole numbers"),
    list(quote(rnacopula(10, "Clayton", 1, 2, 1.5)),
         "'d' must be a vector of positive whole numbers"),
    list(quote(rnacopula(10, "Clayton", 1, c(2, 3), 2)),
         "'d' must have as many elements as 'theta1'"),
    list(quote(rnacopula(10, "Clayton", 1, 2, 2, d0 = -1)),
         "'d0' must be a single non-negative whole number"),
    list(quote(rnacopula(10, "Clayton", 1, 2)),
         "argument \"d\" is missing, with no default"))

test_that("invalid arguments are refused in the user's call, before any draw", {
    for (e in bad_nacopula) {
        expect_error_no_draw(eval(e[[1]]), e[[2]])
        err <- tryCatch(eval(e[[1]]), error = function(e) e)
        expect_identical(conditionCall(err), e[[1]], label = deparse(e[[1]]))
    }
})
