## Kendall's tau of the one-level Archimedean copulas, in closed form or by
## numerical integration.
tau_clayton <- function(theta) theta / (theta + 2)
tau_gumbel <- function(theta) 1 - 1 / theta
tau_frank <- function(theta) {
    debye1 <- integrate(function(t) t / expm1(t), 0, theta)$value / theta
    1 - 4 / theta + 4 * debye1 / theta
}
## 1 + 4 * integral_0^1 phi(t) / phi'(t) dt with phi(t) = -log(1 - (1 - t)^theta)
tau_joe <- function(theta) {
    ratio <- function(t) {
        s <- (1 - t)^theta
        log1p(-s) * (1 - s) / (theta * (1 - t)^(theta - 1))
    }
    1 + 4 * integrate(ratio, 0, 1)$value
}
tau_of <- list(Clayton = tau_clayton, Gumbel = tau_gumbel,
               Frank = tau_frank, Joe = tau_joe)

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

test_that("the closed forms of Kendall's tau agree with known values", {
    ## Joe: independence at theta = 1 and the series
    ## 1 - 4 sum_k 1 / (k (theta k + 2) (theta (k - 1) + 2));
    ## Frank: tau is about theta / 9 for small theta
    expect_near(tau_joe(1), 0, 1e-6, "Joe tau at theta = 1")
    k <- 1:200000
    joe_series <- function(theta)
        1 - 4 * sum(1 / (k * (theta * k + 2) * (theta * (k - 1) + 2)))
    expect_equal(tau_joe(2), joe_series(2), tolerance = 1e-6)
    expect_equal(tau_joe(5), joe_series(5), tolerance = 1e-6)
    expect_equal(tau_frank(1e-3), 1e-3 / 9, tolerance = 1e-4)
})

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
            expect_near(tau[i, j], tau_of[[cs$family]](theta), 0.05,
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

## The documented construction, rebuilt from the registered routines and
## R's own generators: V0 (n draws), V01 child by child (none when
## theta1 == theta0), then the exponentials column by column.
rebuild <- function(family, n, theta0, theta1, d, d0) {
    V0 <- switch(family,
        Clayton = rgamma(n, shape = 1 / theta0),
        Gumbel  = vcall("rstable_c", n, 1 / theta0) *
                  cos(pi / (2 * theta0))^theta0,
        Frank   = vcall("rLog_vec_c", n, 1 - exp(-theta0), exp(-theta0)),
        Joe     = vcall("rSibuya_vec_c", n, 1 / theta0))
    V <- lapply(theta1, function(th1) {
        a <- theta0 / th1
        if (a == 1) return(V0)
        switch(family,
            Clayton = vcall("retstable_c", V0, 1, a, "DR"),
            Gumbel  = V0^(1 / a) * vcall("rstable_c", n, a) *
                      cos(pi * a / 2)^(1 / a),
            Frank   = vcall("rF01Frank_vec_c", V0, theta0, th1, 1, 10000L),
            Joe     = vcall("rF01Joe_vec_c", V0, a, 10000))
    })
    E <- matrix(rexp(n * (d0 + sum(d))), n)
    psi <- switch(family,
        Clayton = function(t, th) (1 + t)^(-1 / th),
        Gumbel  = function(t, th) exp(-t^(1 / th)),
        Frank   = function(t, th) -log(1 - (1 - exp(-th)) * exp(-t)) / th,
        Joe     = function(t, th) 1 - (1 - exp(-t))^(1 / th))
    block <- c(rep(0L, d0), rep(seq_along(d), d))
    U <- E
    for (j in seq_len(ncol(E)))
        U[, j] <- if (block[j] == 0L) psi(E[, j] / V0, theta0)
                  else psi(E[, j] / V[[block[j]]], theta1[block[j]])
    U
}

test_that("the draws follow the documented order, and theta1 == theta0 draws nothing", {
    for (cs in nac_cases) {
        theta1 <- c(cs$theta1[1], cs$theta0, cs$theta1[2])
        d <- c(2, 1, 2)
        got <- with_seed(5, rnacopula(50, cs$family, cs$theta0, theta1, d,
                                      d0 = 2))
        want <- with_seed(5, rebuild(cs$family, 50, cs$theta0, theta1, d, 2))
        expect_equal(got$value, want$value, tolerance = 1e-9,
                     label = cs$family)
        expect_identical(got$next_uniform, want$next_uniform,
                         label = cs$family)
    }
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
    expect_near(ktau(U, 4, 5), tau_gumbel(3), 0.05, "Gumbel(3) child")
    expect_near(ktau(U, 1, 4), 0, 0.05, "Gumbel(1) root")
    U <- rnacopula(2000, "Joe", 1, 1, 2)
    expect_near(ktau(U, 1, 2), 0, 0.05, "Joe(1)")
    U <- rnacopula(2000, "Clayton", 2, c(2, 2), c(1, 1))
    expect_near(ktau(U, 1, 2), tau_clayton(2), 0.05, "Clayton(2) everywhere")
    expect_identical(dim(rnacopula(0, "Frank", 2, 3, 4, d0 = 1)), c(0L, 5L))
    expect_identical(dim(rnacopula(3L, "Joe", 2, c(2, 2, 3), c(1, 2, 3))),
                     c(3L, 6L))
})

test_that("invalid arguments are refused with clear messages", {
    errs <- list(
        list(quote(rnacopula(-1, "Clayton", 1, 2, 2)),
             "rnacopula(): 'n' must be a non-negative whole number"),
        list(quote(rnacopula(2.5, "Clayton", 1, 2, 2)),
             "rnacopula(): 'n' must be a non-negative whole number"),
        list(quote(rnacopula(2^31, "Clayton", 1, 2, 2)),
             "rnacopula(): 'n' must be a non-negative whole number"),
        list(quote(rnacopula(c(1, 2), "Clayton", 1, 2, 2)),
             "rnacopula(): 'n' must be a non-negative whole number"),
        list(quote(rnacopula(10, "Clayton", 0, 2, 2)),
             "rnacopula(): 'theta0' must be a single number > 0 for the Clayton family"),
        list(quote(rnacopula(10, "Gumbel", 0.9, 2, 2)),
             "rnacopula(): 'theta0' must be a single number >= 1 for the Gumbel family"),
        list(quote(rnacopula(10, "Frank", -1, 2, 2)),
             "rnacopula(): 'theta0' must be a single number > 0 for the Frank family"),
        list(quote(rnacopula(10, "Joe", c(1, 2), 2, 2)),
             "rnacopula(): 'theta0' must be a single number >= 1 for the Joe family"),
        list(quote(rnacopula(10, "Joe", NA, 2, 2)),
             "rnacopula(): 'theta0' must be a single number >= 1 for the Joe family"),
        list(quote(rnacopula(10, "Frank", 2, c(3, Inf), c(2, 2))),
             "rnacopula(): 'theta1' must be a non-empty vector of finite numbers"),
        list(quote(rnacopula(10, "Frank", 2, c(3, 800), c(2, 2))),
             "rnacopula(): 'theta0' and 'theta1' must be at most about 745 for the Frank family, so that exp(-theta) > 0"),
        list(quote(rnacopula(10, "Gumbel", 2, c(3, 1.5), c(2, 2))),
             "rnacopula(): every 'theta1' must be >= 'theta0' (the children must be at least as dependent as the root)"),
        list(quote(rnacopula(10, "Clayton", 1, c(2, 3), c(2, 0))),
             "rnacopula(): 'd' must be a non-empty vector of positive whole numbers"),
        list(quote(rnacopula(10, "Clayton", 1, 2, 1.5)),
             "rnacopula(): 'd' must be a non-empty vector of positive whole numbers"),
        list(quote(rnacopula(10, "Clayton", 1, c(2, 3), 2)),
             "rnacopula(): 'theta1' and 'd' must have the same length"),
        list(quote(rnacopula(10, "Clayton", 1, 2, 2, d0 = -1)),
             "rnacopula(): 'd0' must be a non-negative whole number"))
    for (e in errs)
        expect_error(eval(e[[1]]), e[[2]], fixed = TRUE,
                     label = deparse(e[[1]]))
    expect_error(rnacopula(10, "Ali", 1, 2, 2), "should be one of")
})
