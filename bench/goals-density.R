## Goals of the density, the Rosenblatt transform and its inverse, and of
## maximum likelihood: the bivariate Clayton copula (theta 2) against its
## closed forms written in R on the same points, the bivariate Frank fit
## by maximum likelihood against optimize() over its closed-form
## log-likelihood, and at d = 10 the inverse transform against the forward
## one on the same points.

goals_density <- function(quick) {
  th <- 2
  clayton <- nacModel("Clayton", th, 1:2)
  n_big <- if (quick) 2e5 else 1e6
  bivariate <- function() {
    set.seed(1)
    U <- rnac(n_big, clayton)
    list(U = U, u = U[, 1], v = U[, 2])
  }
  ## c(u, v) = (1 + theta) (u v)^(-theta - 1) (u^-theta + v^-theta - 1)^(-1/theta - 2)
  density_cf <- function(u, v)
    (1 + th) * (u * v)^(-th - 1) * (u^-th + v^-th - 1)^(-1 / th - 2)
  ## C(v | u) = u^(-theta - 1) (u^-theta + v^-theta - 1)^(-1/theta - 1)
  cond_cf <- function(u, v)
    cbind(u, u^(-th - 1) * (u^-th + v^-th - 1)^(-1 / th - 1))
  ## its inverse in v at C(v | u) = w
  cond_inv_cf <- function(u, w)
    cbind(u, ((w^(-th / (1 + th)) - 1) * u^-th + 1)^(-1 / th))
  ## the Frank log-likelihood at the pseudo-observations, with
  ## 1 - e^-theta - (1 - e^{-theta u})(1 - e^{-theta v}) as a sum of two
  ## positive terms
  frank_ll <- function(theta, u, v) {
    den <- -exp(-theta * u) * expm1(-theta * v) -
      exp(-theta * v) * expm1(-theta * (1 - v))
    sum(log(theta) + log(-expm1(-theta)) - theta * (u + v) - 2 * log(den))
  }
  rounds <- if (quick) 3L else 5L
  list(
    goal_case(sprintf("dnac(), bivariate Clayton (theta 2), n = %g", n_big), 2,
              setup = bivariate,
              call = function(e) dnac(e$U, clayton),
              comparator = function(e) density_cf(e$u, e$v),
              rounds = rounds, note = "against the closed form in R"),
    goal_case(sprintf("rosenblatt(), bivariate Clayton (theta 2), n = %g", n_big), 2,
              setup = bivariate,
              call = function(e) rosenblatt(e$U, clayton),
              comparator = function(e) cond_cf(e$u, e$v),
              rounds = rounds, note = "against the closed form in R"),
    goal_case(sprintf("rosenblatt(inverse = TRUE), bivariate Clayton (theta 2), n = %g", n_big), 3,
              setup = bivariate,
              call = function(e) rosenblatt(e$U, clayton, inverse = TRUE),
              comparator = function(e) cond_inv_cf(e$u, e$v),
              rounds = rounds, note = "against the closed form in R"),
    goal_case("fitNAC(x, \"Frank\", method = \"ml\"), bivariate, n = 2000", 5,
              setup = function() {
                set.seed(2)
                list(x = rnac(2000, nacModel("Frank", tau2theta("Frank", 0.45), 1:2)))
              },
              ## ten fits per timing, above the clock's millisecond
              call = function(e) for (i in 1:10) fitNAC(e$x, "Frank", method = "ml"),
              comparator = function(e) for (i in 1:10) {
                u <- pobs(e$x)
                optimize(frank_ll, c(1e-4, 100), u = u[, 1], v = u[, 2],
                         maximum = TRUE)
              },
              rounds = 11L,
              note = "against pobs() and optimize() over the closed-form log-likelihood in R, ten of each per timing"),
    goal_case(sprintf("rosenblatt(inverse = TRUE), d10 nested Gumbel, n = %g",
                      if (quick) 2e4 else 1e5), 5,
              setup = function() {
                set.seed(3)
                m <- model_of("d10", "Gumbel")
                list(m = m, U = rnac(if (quick) 2e4 else 1e5, m))
              },
              call = function(e) rosenblatt(e$U, e$m, inverse = TRUE),
              comparator = function(e) rosenblatt(e$U, e$m),
              rounds = if (quick) 1L else 3L,
              note = "against the forward transform of the same points")
  )
}
