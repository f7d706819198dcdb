# Kendall's tau and tail dependence of the one-level Archimedean copulas:
# theta2tau(), tau2theta() and tailDependence().

# The largest relative deviation of x from y (absolute where y is 0).
rel_err <- function(x, y) max(abs(x - y) / ifelse(y == 0, 1, abs(y)))

# the registered families are `families` (helper-families.R)
theta_lower <- c(AMH = 0, Clayton = 0, Frank = 0, Gumbel = 1, Joe = 1)

test_that("theta2tau gives the closed forms and high-precision values", {
  # Clayton and Gumbel in closed form; the others computed with 400-bit
  # arithmetic from the formulas of their generators.
  known <- data.frame(
    family = c("Clayton", "Clayton", "Clayton", "Gumbel", "Gumbel", "Gumbel",
               "Joe", "AMH", "AMH", "AMH", "AMH", "Frank", "Frank", "Frank",
               "Frank", "Frank", "Joe", "Joe", "Joe", "Joe", "Joe"),
    theta = c(1e-300, 2, 1e300, 1 + 2^-40, 2, 1e300,
              2, 1e-3, 0.5, 0.9, 0.999999, 1e-4, 1, 5,
              50, 1e4, 1 + 1e-9, 1.25, 1.5, 100, 1e6),
    tau = c(5e-301, 0.5, 1, 2^-40 / (1 + 2^-40), 0.5, 1,
            2 - pi^2 / 6, 0.00022227780001111746, 0.12876478703996355,
            0.27821057689707035, 0.33333266667521033, 1.1111111110000001e-05,
            0.11001853644899311, 0.45670095816011691, 0.92263189450695715,
            0.99960006579736271, 5.7973631497695478e-10, 0.12463168619997569,
            0.21927246047709384, 0.98025359907031329, 0.99999800000257977))
  for (i in seq_len(nrow(known)))
    expect_lt(rel_err(theta2tau(known$family[i], known$theta[i]), known$tau[i]),
              1e-13, label = paste(known$family[i], known$theta[i]))
  # Frank at theta = 1, as usually quoted
  expect_equal(theta2tau("Frank", 1), 0.1100185, tolerance = 1e-6)
})

test_that("the lower end of each range is the independence copula", {
  for (fam in families1) {
    expect_identical(theta2tau(fam, theta_lower[[fam]]), 0, label = fam)
    expect_identical(tau2theta(fam, 0), theta_lower[[fam]], label = fam)
    expect_identical(tailDependence(fam, theta_lower[[fam]]),
                     data.frame(theta = theta_lower[[fam]], lower = 0,
                                upper = 0), label = fam)
  }
  # an outer-power family at its base's lower end and delta = 1
  for (fam in setdiff(families, families1)) {
    low <- c(theta_lower[[outer_base(fam)]], 1)
    expect_identical(theta2tau(fam, low), 0, label = fam)
    expect_identical(tailDependence(fam, low),
                     data.frame(theta = low[1], delta = 1, lower = 0, upper = 0),
                     label = fam)
  }
})

test_that("the outer-power families' taus and tail coefficients are the closed forms", {
  # tau = 1 - (1 - tau_theta) / delta; BB1: lower 2^(-1/(theta delta)),
  # upper 2 - 2^(1/delta); BB6: upper 2 - 2^(1/(theta delta)); the others
  # the upper 2 - 2^(1/delta) alone (Joe 1997, Sect. 5.2)
  th <- rbind(c(2, 2), c(0.5, 1 + 2^-40), c(5, 30))
  expect_lt(rel_err(theta2tau("BB1", th), 1 - 2 / (th[, 2] * (th[, 1] + 2))), 1e-13)
  expect_lt(rel_err(theta2tau("BB6", c(2, 2)), 1 - (pi^2 / 6 - 1) / 2), 1e-13)
  up <- function(x) -2 * expm1(-log(2) * (x - 1) / x)     # 2 - 2^(1/x)
  td <- tailDependence("BB1", th)
  expect_identical(names(td), c("theta", "delta", "lower", "upper"))
  expect_lt(rel_err(td$lower, 2^(-1 / (th[, 1] * th[, 2]))), 1e-13)
  expect_lt(rel_err(td$upper, up(th[, 2])), 1e-12)
  tj <- rbind(c(1.5, 2), c(1, 1 + 2^-40), c(4, 1))
  td <- tailDependence("BB6", tj)
  expect_identical(td$lower, c(0, 0, 0))
  expect_lt(rel_err(td$upper, up(tj[, 1] * tj[, 2])), 1e-12)
  for (f in c("Frank-Gumbel", "AMH-Gumbel")) {
    td <- tailDependence(f, cbind(0.5, th[, 2]))
    expect_identical(td$lower, c(0, 0, 0), label = f)
    expect_lt(rel_err(td$upper, up(th[, 2])), 1e-12, label = f)
  }
})

test_that("the Joe value agrees with its defining series", {
  # 1 - 4 sum_k 1 / (k (theta k + 2) (theta (k - 1) + 2)); the terms fall
  # like k^-3, so the 2e6 terms leave out less than 1e-12.
  k <- rev(seq_len(2e6))
  for (theta in c(1.1, 1.5, 2, 2.5, 4, 10, 50)) {
    series <- 1 - 4 * sum(1 / (k * (theta * k + 2) * (theta * (k - 1) + 2)))
    expect_lt(rel_err(theta2tau("Joe", theta), series), 1e-10,
              label = paste("theta", theta))
  }
})

test_that("theta2tau agrees with 1 + 4 int_0^1 phi / phi' for every family", {
  # phi(t) / phi'(t) with phi the inverse generator
  ratio <- list(
    AMH = function(t, th)
      -log((1 - th + th * t) / t) * t * (1 - th + th * t) / (1 - th),
    Clayton = function(t, th) (t^(th + 1) - t) / th,
    Frank = function(t, th) {
      # -phi(t) = log(1 + e^(-theta t) (e^(-theta (1 - t)) - 1) / (1 - e^-theta))
      mphi <- log1p(exp(-th * t) * expm1(-th * (1 - t)) / -expm1(-th))
      mphi * expm1(th * t) / th
    },
    Gumbel = function(t, th) t * log(t) / th,
    Joe = function(t, th) {
      y <- exp(th * log1p(-t))             # (1 - t)^theta
      a <- -expm1(th * log1p(-t))          # 1 - y
      la <- ifelse(y < 0.5, log1p(-y), log(a))
      la * a * (1 - t) / (th * y)
    })
  thetas <- list(AMH = c(0.01, 0.5, 0.99), Clayton = c(0.1, 1, 7),
                 Frank = c(0.01, 2, 20), Gumbel = c(1.05, 2, 6),
                 Joe = c(1.05, 2, 6))
  # an outer power phi_theta^delta: phi / phi' = (phi_theta / phi_theta') / delta
  for (fam in setdiff(families, families1)) {
    b <- outer_base(fam)
    ratio[[fam]] <- local({
      r <- ratio[[b]]
      function(t, th) r(t, th[1]) / th[2]
    })
    thetas[[fam]] <- Map(c, thetas[[b]], c(1.2, 2, 4))
  }
  for (fam in families) for (th in thetas[[fam]]) {
    int <- integrate(ratio[[fam]], 0, 1, th = th, rel.tol = 1e-12,
                     subdivisions = 1000L)$value
    expect_lt(rel_err(theta2tau(fam, th), 1 + 4 * int), 1e-10,
              label = paste(fam, toString(th)))
  }
})

test_that("tau2theta and theta2tau are inverse to each other", {
  taus <- c(0, 1e-4, 0.01, 0.1, 0.25, 0.5, 0.5, 0.75, 0.9, 0.99, 0.999)
  thetas <- list(AMH = c(1e-300, 1e-8, 0.2, 0.5, 0.7, 0.99, 1 - 1e-9),
                 Clayton = c(1e-300, 1e-8, 0.3, 3, 300),
                 Frank = c(1e-300, 1e-8, 0.3, 1.5, 3, 40, 3000),
                 Gumbel = c(1 + 1e-12, 1.001, 1.3, 3, 300),
                 Joe = c(1 + 1e-12, 1.001, 1.2499, 1.25, 2, 2 + 1e-7, 3, 300))
  # over the whole range of each family (beyond the models' range, where
  # the family object's inverse serves), and through tau2theta() where
  # models reach
  for (fam in families1) {
    iTau <- family_object(fam)$iTau
    tau <- if (fam == "AMH") c(0, 1e-4, 0.01, 0.1, 0.2, 0.3, 0.3, 0.33, 0.333)
      else taus
    theta <- iTau(tau)
    expect_true(all(theta >= theta_lower[[fam]]), label = fam)
    expect_lt(rel_err(theta2tau(fam, theta), tau), 1e-10, label = fam)
    th <- thetas[[fam]]
    expect_lt(rel_err(iTau(theta2tau(fam, th)), th), 1e-10, label = fam)
    inside <- theta <= family_object(fam)$range$model_upper
    expect_identical(tau2theta(fam, tau[inside]), theta[inside], label = fam)
  }
})

test_that("tau keeps its relative accuracy where it is near 0", {
  # leading terms of the series: Frank theta/9 - theta^3/900, AMH
  # 2 theta/9 + theta^2/18 + theta^3/45; Joe (2 pi^2/3 - 6) (theta - 1)
  th <- c(1e-4, 1e-6, 1e-12, 1e-100, 1e-300)
  expect_lt(rel_err(theta2tau("Frank", th), th / 9 - th^3 / 900), 1e-10)
  expect_lt(rel_err(theta2tau("AMH", th), 2 * th / 9 + th^2 / 18 + th^3 / 45),
            1e-10)
  e <- c(2^-40, 2^-52)
  expect_lt(rel_err(theta2tau("Joe", 1 + e), (2 * pi^2 / 3 - 6) * e), 1e-10)
  # and the inverses: theta = 9 tau + 7.29 tau^3 (Frank), 4.5 tau -
  # 5.0625 tau^2 (AMH)
  tau <- c(1e-6, 1e-12, 1e-100, 1e-300)
  expect_lt(rel_err(tau2theta("Frank", tau), 9 * tau), 1e-10)
  expect_lt(rel_err(tau2theta("AMH", tau), 4.5 * tau - 5.0625 * tau^2), 1e-10)
})

test_that("tau2theta keeps theta accurate as tau approaches 1", {
  # With c = 1 - tau: for Frank c = 4/theta - 2 pi^2 / (3 theta^2) up to
  # terms in e^-theta, for Joe c = (2/theta) (1 + (1 - pi^2/6) 2/theta)
  # up to O(theta^-3).
  c <- 2^-(30:53)
  expect_lt(rel_err(family_object("Frank")$iTau(1 - c),
                    2 * (1 + sqrt(1 - c * pi^2 / 6)) / c), 1e-10)
  expect_lt(rel_err(tau2theta("Joe", 1 - c), 2 * (1 + (1 - pi^2 / 6) * c) / c),
            1e-10)
  # the largest double below 1/3 gives an AMH theta below 1
  expect_lt(tau2theta("AMH", 1/3 - 2^-54), 1)
})

test_that("tailDependence gives the coefficients of each family", {
  th <- c(1, 1 + 2^-40, 2, 50)
  for (fam in families1) {
    theta <- if (fam == "AMH") c(0, 0.5, 0.99) else th
    got <- tailDependence(fam, theta)
    lower <- if (fam == "Clayton") 2^(-1 / theta) else 0 * theta
    # 2 - 2^(1/theta), to first order 2 log(2) (theta - 1) at theta = 1
    upper <- if (fam %in% c("Gumbel", "Joe"))
      c(0, 2 * log(2) * 2^-40, 2 - sqrt(2), 2 - 2^(1/50)) else 0 * theta
    expect_identical(names(got), c("theta", "lower", "upper"))
    expect_identical(got$theta, theta)
    expect_lt(rel_err(got$lower, lower), 1e-10, label = fam)
    expect_lt(rel_err(got$upper, upper), 1e-10, label = fam)
  }
  expect_identical(nrow(tailDependence("Gumbel", numeric(0))), 0L)
})

test_that("NA and NaN give NA and NaN; names and dimensions are kept", {
  for (fam in families1) {
    x <- c(a = NA, b = if (fam == "AMH") 0.2 else 1.5, c = NaN)
    tau <- theta2tau(fam, x)
    expect_identical(names(tau), c("a", "b", "c"))
    expect_identical(is.na(tau), c(a = TRUE, b = FALSE, c = TRUE))
    expect_identical(is.nan(tau), c(a = FALSE, b = FALSE, c = TRUE))
    theta <- tau2theta(fam, c(NA, 0.2, NaN))
    expect_identical(is.na(theta), c(TRUE, FALSE, TRUE))
    expect_identical(is.nan(theta), c(FALSE, FALSE, TRUE))
    td <- tailDependence(fam, x)
    expect_identical(is.na(td$lower), c(TRUE, FALSE, TRUE))
    expect_identical(is.na(td$upper), c(TRUE, FALSE, TRUE))
  }
  # a row of parameters with NA gives NA, with NaN (and no NA) NaN; row
  # names are kept
  x <- rbind(a = c(NA, 2), b = c(1.5, 2), c = c(1.5, NaN), d = c(NaN, NA))
  for (fam in c("BB1", "BB6")) {
    tau <- theta2tau(fam, x)
    expect_identical(names(tau), c("a", "b", "c", "d"))
    expect_identical(is.na(tau), c(a = TRUE, b = FALSE, c = TRUE, d = TRUE))
    expect_identical(is.nan(tau), c(a = FALSE, b = FALSE, c = TRUE, d = FALSE))
    td <- tailDependence(fam, x)
    expect_identical(is.na(td$upper), c(TRUE, FALSE, TRUE, TRUE))
  }
  expect_identical(theta2tau("BB1", matrix(numeric(0), 0, 2)), numeric(0))
  expect_identical(theta2tau("Clayton", NA), NA_real_)
  m <- matrix(c(0, 0.5, 0.8, 0.9), 2, dimnames = list(c("x", "y"), NULL))
  expect_identical(dimnames(tau2theta("Frank", m)), dimnames(m))
  expect_identical(tau2theta("Gumbel", numeric(0)), numeric(0))
})

test_that("out-of-range and non-numeric arguments are refused", {
  family_msg <- paste("'family' must be one of \"AMH\", \"Clayton\", \"Frank\", \"Gumbel\", \"Joe\",",
                      "\"BB1\", \"BB6\", \"AMH-Gumbel\", \"Frank-Gumbel\"")
  pars_msg <- paste("'theta' must be a numeric vector c(theta, delta) or a matrix of 2 columns,",
                    "with theta in %s and delta in [1, Inf), for the %s family")
  theta_msg <- "'theta' must be a numeric vector with values in %s for the %s family"
  tau_msg <- "'tau' must be a numeric vector with values in %s for the %s family"
  cases <- list(
    list(quote(theta2tau("t", 1)), family_msg),
    list(quote(theta2tau("Clayton")), "argument \"theta\" is missing, with no default"),
    list(quote(tau2theta(tau = 0.5)), "argument \"family\" is missing, with no default"),
    list(quote(tau2theta(c("Frank", "Joe"), 0.5)), family_msg),
    list(quote(theta2tau("AMH", 1)), sprintf(theta_msg, "[0, 1)", "AMH")),
    list(quote(theta2tau("clayton", c(1, -1e-300))),
         sprintf(theta_msg, "[0, Inf)", "Clayton")),
    list(quote(theta2tau("Frank", Inf)), sprintf(theta_msg, "[0, Inf)", "Frank")),
    list(quote(theta2tau("Gumbel", "2")), sprintf(theta_msg, "[1, Inf)", "Gumbel")),
    list(quote(tailDependence("JOE", 0.5)), sprintf(theta_msg, "[1, Inf)", "Joe")),
    list(quote(tailDependence("Gumbel", list(2))),
         sprintf(theta_msg, "[1, Inf)", "Gumbel")),
    list(quote(tau2theta("AMH", 1/3)), sprintf(tau_msg, "[0, 1/3)", "AMH")),
    list(quote(tau2theta("Joe", 1)), sprintf(tau_msg, "[0, 1)", "Joe")),
    list(quote(tau2theta("Clayton", c(NA, -0.1))),
         sprintf(tau_msg, "[0, 1)", "Clayton")),
    list(quote(tau2theta("Frank", TRUE)),
         sprintf(tau_msg, "[0, 0.994299142318913]", "Frank")),
    list(quote(tau2theta("Frank", 0.995)),
         sprintf(tau_msg, "[0, 0.994299142318913]", "Frank")),
    list(quote(theta2tau("BB1", 2)), sprintf(pars_msg, "[0, Inf)", "BB1")),
    list(quote(theta2tau("BB1", c(2, 0.9))), sprintf(pars_msg, "[0, Inf)", "BB1")),
    list(quote(theta2tau("bb6", cbind(0.5, 2))), sprintf(pars_msg, "[1, Inf)", "BB6")),
    list(quote(tailDependence("AMH-Gumbel", c(1, 2))),
         sprintf(pars_msg, "[0, 1)", "AMH-Gumbel")),
    list(quote(theta2tau("Frank-Gumbel", matrix(1, 2, 3))),
         sprintf(pars_msg, "[0, Inf)", "Frank-Gumbel")),
    list(quote(tau2theta("BB1", 0.5)),
         "'family' must be a one-parameter family: Kendall's tau does not determine the 2 parameters of the BB1 family"))
  for (case in cases) {
    err <- tryCatch(eval(case[[1]]), error = identity)
    expect_s3_class(err, "error")
    expect_identical(conditionMessage(err), case[[2]])
    expect_identical(conditionCall(err), case[[1]])
  }
})
