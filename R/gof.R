## Goodness-of-fit tests of nested Archimedean copulas.
##
## The first test is the Cramer-von Mises distance
##
##   S_n = sum_i (C_n(U_i) - C(U_i))^2,  C_n(u) = 1/n sum_k 1(U_k <= u),
##
## between the empirical copula and the fitted one at the
## pseudo-observations U_i, with a p-value by the parametric bootstrap
## (Genest, Remillard and Beaudoin 2009): samples of the fitted model,
## each refitted by the same procedure; for a model given alone, samples of
## it measured against it, unchanged (the simple hypothesis that the data
## come from that very copula).  The second test takes the
## Rosenblatt transform of the pseudo-observations (rosenblatt.R), which
## is uniform on the cube under the model, and compares the chi-square
## combination of its columns with its law by the Anderson-Darling
## statistic (Breymann, Dias and Embrechts 2003), at O(n d) cost instead of
## the O(n^2 d) of the empirical copula.
##
## References:
##   W. Breymann, A. Dias and P. Embrechts (2003), Dependence structures
##     for multivariate high-frequency data in finance, Quant. Finance 3,
##     1-14.
##   C. Genest, B. Remillard and D. Beaudoin (2009), Goodness-of-fit tests
##     for copulas: a review and a power study, Insurance Math. Econom. 44,
##     199-213.

## The empirical copula and the Cramer-von Mises statistic.

## C_n at the rows of the rank matrix R: for each row k the share of rows
## i with R[i, ] <= R[k, ] in every column, by bit sets over the columns'
## orders in compiled code (src/kernels/ecopula.cpp), O(n^2 d / 64).
## The kernels' routines are called through the addresses of their
## registered symbols (K_<name>$address): R CMD check would take a call
## through the symbol object itself for a call into another package,
## since it counts only a package's first library as its own.
nac_ecopula <- function(R) {
  storage.mode(R) <- "double"
  .Call(K_ecopula$address, R)
}

## S_n of the model at the points u of the rank matrix R (by default the
## pseudo-observations R / (n + 1); with known margins the data), with the
## empirical copula Cn at them when it is known already.  A model with
## reflected variables is measured with them reflected in the data (their
## ranks reversed, their points 1 - u) against the copula before
## reflection, in time free of the 2^k terms of reflected events (Cn must
## then be that of the reflected ranks).
nac_cvm <- function(R, model, Cn = NULL, u = NULL) {
  r <- model$reflect
  if (length(r)) {
    R[, r] <- nrow(R) + 1 - R[, r]
    if (!is.null(u))
      u[, r] <- 1 - u[, r]
    model$reflect <- NULL
  }
  if (is.null(Cn))
    Cn <- nac_ecopula(R)
  if (is.null(u))
    u <- R / (nrow(R) + 1)
  sum((Cn - pnac(u, model))^2)
}

gofNAC <- function(x, model, method = c("cvm", "rosenblatt"), B = 200) {
  call <- sys.call()
  data_name <- deparse1(substitute(x))
  x <- check_data(x, min_rows = 3L, min_cols = 2L, nonconstant = TRUE,
                  call = call)
  check_given(model, "model", call)
  n <- nrow(x)
  fit <- NULL
  if (inherits(model, "nacFit")) {
    fit <- nac_check_fit(model, "model", call)
    control <- nac_gof_control(fit, call)
    named <- fit
    model <- fit$model
  } else {
    named <- model
    model <- check_model(model, call = call)
  }
  if (nac_dim(model) != ncol(x))
    check_fail(sprintf("'model' must have dimension %d, the number of columns of 'x'",
                       ncol(x)), call)
  names <- nac_var_names(named, ncol(x))
  x <- nac_match_columns(x, names, "x", call)
  if (missing(method))
    method <- "cvm"
  method <- check_choice(method, "method", c("cvm", "rosenblatt"), call)
  B <- check_whole(B, "B", 1, call = call)
  nac_check_fit_memory(n, ncol(x), min(B, nac_future_workers()), call)
  margins <- if (is.null(fit)) "ranks" else control$margins
  if (margins == "known")
    nac_check_copula_scale(x, call)
  data <- nac_fit_data(x, margins)
  if (!is.null(fit))
    nac_warn_other_data(fit, n, nac_tau(data$R), call)
  statistic <- function(dat, m)
    if (method == "cvm") nac_cvm(dat$R, m, u = if (dat$known) dat$u)
    else nac_ad_rosenblatt(dat$R, m, u = dat$u)
  S <- statistic(data, model)
  progress <- nac_progress(B)
  ## under the model given alone, each sample is measured against it; a
  ## fit's samples are fitted as the data were (nac_fit_procedure()), its
  ## warnings being no concern of the test's
  replicate_S <- function(b) {
    db <- nac_fit_data(rnac(n, model), margins)
    mb <- if (is.null(fit)) model
          else suppressWarnings(nac_fit_procedure(db, control, call,
                                                  light = TRUE))$model
    progress()
    statistic(db, mb)
  }
  Sb <- nac_replicates(B, replicate_S, call)
  structure(list(statistic = if (method == "cvm") c(S_n = S) else c(A_n = S),
                 parameter = c(B = B),
                 p.value = (1 + sum(Sb >= S)) / (B + 1),
                 method = sprintf(if (method == "cvm")
                   "Cramer-von Mises test of %s, parametric bootstrap"
                   else "Anderson-Darling test of the Rosenblatt transform of %s, parametric bootstrap",
                   nac_gof_what(model, if (!is.null(fit)) control, names)),
                 data.name = data_name, boot = Sb),
            class = "htest")
}

## The fitting procedure of the fit 'fit' that gofNAC() repeats on every
## bootstrap sample: its 'control', with its tol checked, and the
## choices that fits made before survival candidates, the tree by a
## criterion and known margins existed (none of these) where it lacks them.
nac_gof_control <- function(fit, call) {
  tol <- fit$tol
  if (!is.null(tol))
    tol <- check_number(tol, "model$tol", 0, call = call)
  control <- fit$control
  if (is.null(control))
    control <- list(family = fit$model$family, method = "tau", model = NULL,
                    reflect = TRUE)
  defaults <- list(survival = FALSE, criterion = "AIC", margins = "ranks")
  for (f in names(defaults)) if (is.null(control[[f]]))
    control[[f]] <- defaults[[f]]
  control$tol <- tol
  control
}

## The copula a test is of, as its htest's method describes it: a model
## given alone (nothing estimated), or one fitted as the 'control' says,
## with its reflected variables (named by 'names' where it has them).
nac_gof_what <- function(model, control, names = NULL) {
  r <- model$reflect
  refl <- if (length(r))
    sprintf("with %s %s reflected%s",
            if (length(r) == 1L) "variable" else "variables",
            nac_and(if (is.null(names)) r else names[r]),
            if (!is.null(control) && control$reflect && is.null(control$model))
              " (chosen again in every replicate)" else "")
  if (is.null(control))
    return(paste(c(sprintf("the nested %s copula given", model$family), refl,
                   "with nothing estimated (a simple hypothesis)"),
                 collapse = ", "))
  families <- control$family
  ml <- control$method == "ml"
  chosen <- ml && is.null(control$model) && is.null(control$tol)
  by <- if (chosen) control$criterion else "the log-likelihood"
  what <- if (length(families) > 1L)
    sprintf("a nested copula (%s, chosen among %s by %s in every replicate)",
            model$family, paste(families, collapse = ", "), by)
  else sprintf("a nested %s copula", model$family)
  ## how it was fitted, then what came with it
  how <- c(if (ml) "fitted by maximum likelihood",
           if (chosen) sprintf("on the tree chosen by %s", control$criterion),
           if (!is.null(control$model)) "on its given tree")
  with <- c(refl, if (control$margins == "known") "with known margins",
            if (control$survival) "with survival copulas among the candidates")
  paste(c(paste(c(what, how), collapse = " "), with), collapse = ", ")
}

## The values of replicate(b) for b = 1..B as a vector: by
## future.apply::future_lapply() (each replicate on its own stream from
## the seed) where future.apply is installed, else one after the other.
## Under a plan other than future's sequential one the replicates go
## through the recovery of the plan that rnac()'s blocks go through
## (nac_future_guard(), parallel.R), errors of the framework reported in
## 'call': future_lapply() holds its futures, so under a multisession plan
## the cluster of the workers is learnt first from a future that does
## nothing, and all of its workers are stopped if the call stops early.
nac_replicates <- function(B, replicate, call = NULL) {
  if (!requireNamespace("future.apply", quietly = TRUE))
    return(unlist(lapply(seq_len(B), replicate)))
  run <- function()
    future.apply::future_lapply(seq_len(B), replicate, future.seed = TRUE,
                                future.packages = "velmora")
  if (inherits(future::plan(), "sequential"))
    return(unlist(run()))
  cluster <- NULL
  unlist(nac_future_guard({
    if (inherits(future::plan(), "multisession")) {
      probe <- future::future(NULL, globals = FALSE, seed = FALSE,
                              label = "gofNAC-workers")
      future::value(probe)
      cluster <- nac_held_cluster(list(probe))
    }
    run()
  }, "gofNAC()", "replicates", call, function() cluster))
}

## The Anderson-Darling statistic of the chi-square combination of the
## Rosenblatt transform (Breymann, Dias and Embrechts 2003; Genest,
## Remillard and Beaudoin 2009): with E_i the transform of the points u
## (the pseudo-observations of the rank matrix R, or with known margins the
## data) under the model,
## W_i = sum_k qnorm(E_ik)^2 is chi-square with d degrees of freedom under
## the null, and Z_i = pchisq(W_i, d) is compared with the uniform law by
##   A_n = -n - 1/n sum_i (2 i - 1) (log Z_(i) + log(1 - Z_(n + 1 - i))),
## both logarithms taken by pchisq() itself so that they stay finite in
## the tails.  O(n d) for the transform, O(n log n) for the order.
nac_ad_rosenblatt <- function(R, model, u = R / (nrow(R) + 1)) {
  n <- nrow(R)
  d <- ncol(R)
  E <- ros_forward(u, ros_plan(model, seq_len(d)))
  W <- sort(rowSums(qnorm(E)^2))
  lz <- pchisq(W, d, log.p = TRUE)
  lz1 <- pchisq(W, d, lower.tail = FALSE, log.p = TRUE)
  -n - sum((2 * seq_len(n) - 1) * (lz + rev(lz1))) / n
}

## Warns when the fit 'fit' was made on other data than those with n rows
## and tau matrix 'tau': the bootstrap refits every sample, so its p-value
## is that of a model fitted to the data tested.
nac_warn_other_data <- function(fit, n, tau, call) {
  why <- if (!identical(as.double(fit$n), as.double(n)))
    sprintf("it was fitted to %s observations, 'x' has %d rows",
            format(fit$n), n)
  else if (!is.matrix(fit$tau) || !identical(dim(fit$tau), dim(tau)) ||
           max(abs(fit$tau - tau)) > 1e-12)
    "its Kendall's tau matrix is not that of 'x'"
  if (!is.null(why))
    warning(simpleWarning(paste0(
      "'model' is a fit to other data than 'x' (", why, "); the p-value ",
      "assumes a fit to 'x', as by fitNAC(x, ...)"), call))
}

