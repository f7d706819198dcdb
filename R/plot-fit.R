## Pictures of a fit against its data: pairs() of the pseudo-observations
## with the contours of the fitted pair copulas, the Kendall plot and the
## probability plot of the Rosenblatt transform (plot(fit, which = )).
##
## A pair copula is the bivariate margin of the model (margin.R), drawn by
## the contours of its density, on the scale of the pseudo-observations or
## on the normal scale, where the density of (qnorm(U_i), qnorm(U_j)) is
## c(pnorm(x), pnorm(y)) dnorm(x) dnorm(y), whose contours are ellipses
## for a Gaussian copula and show tail dependence as a peak in a corner.
##
## The Kendall plot (Genest and Boies 2003, with the fitted copula in
## place of independence) sets the sorted values of the empirical copula
## at the pseudo-observations, W_i = C_n(U_i), against their expected
## order statistics under the fitted model, estimated from samples of the
## model of the same size (each with its own empirical copula): under the
## model the points lie near the diagonal, within the pointwise range of
## the samples.  The probability plot of the Rosenblatt transform sets
## Z_(i), Z_i = pchisq(sum_k qnorm(E_ik)^2, d) of the transform E of the
## pseudo-observations (the values of gofNAC(method = "rosenblatt")),
## against i / (n + 1), with the pointwise 95 % band of the uniform order
## statistics, Beta(i, n + 1 - i).
##
## References:
##   C. Genest and J.-C. Boies (2003), Detecting dependence with Kendall
##     plots, Amer. Statist. 57, 275-284.
##   C. Genest, B. Remillard and D. Beaudoin (2009), Goodness-of-fit tests
##     for copulas: a review and a power study, Insurance Math. Econom. 44,
##     199-213.

## The data of a fit or model for its pictures, checked and with columns
## matched by name: 'data' where given, else the data of the fit's call,
## evaluated in 'env' (the caller's frame), as update() evaluates it.
## Returns the rank matrix.
nac_picture_data <- function(fit, model, data, given, env, call) {
  d <- nac_dim(model)
  if (!given) {
    data <- if (!is.null(fit) && !is.null(fit$call$x))
      tryCatch(eval(fit$call$x, env), error = function(e) NULL)
    if (is.null(data))
      check_fail("'data' must be given: the data of the fit were not found from its call",
                 call)
  }
  x <- check_data(data, "data", min_rows = 3L, min_cols = 2L, call = call)
  if (ncol(x) != d)
    check_fail(sprintf("'data' must have %d columns, the model's dimension", d),
               call)
  x <- nac_match_columns(x, nac_var_names(if (is.null(fit)) model else fit, d),
                         "data", call)
  R <- nac_ranks(x)
  if (!is.null(fit) && (nrow(x) != fit$n || max(abs(nac_tau(R) - fit$tau)) > 1e-12))
    check_fail(sprintf("'data' must be the data of the fit (%s)",
                       if (nrow(x) != fit$n) sprintf("it was fitted to %s observations, 'data' has %d rows",
                                                    format(fit$n), nrow(x))
                       else "their Kendall's taus are not the fit's"), call)
  R
}

pairs.nacFit <- function(x, data, margins = c("uniform", "normal"),
                         labels = colnames(x$tau), ...) {
  call <- nac_method_call("pairs", sys.call())
  model <- check_model(x$model, "x$model", call = call)
  R <- nac_picture_data(x, model, data, !missing(data), parent.frame(), call)
  nac_pairs(R, model, margins, labels, missing(margins), call, ...)
}

pairs.nacModel <- function(x, data, margins = c("uniform", "normal"),
                           labels = colnames(data), ...) {
  call <- nac_method_call("pairs", sys.call())
  model <- check_model(x, "x", call = call)
  check_given(data, "data", call)
  R <- nac_picture_data(NULL, model, data, TRUE, parent.frame(), call)
  nac_pairs(R, model, margins, labels, missing(margins), call, ...)
}

## The grid of the contours on each scale, and their levels.
nac_pairs_grid <- list(
  uniform = list(at = seq(0.01, 0.99, length.out = 50L),
                 levels = c(0.25, 0.5, 1, 2, 4, 8, 16)),
  normal = list(at = seq(-3.2, 3.2, length.out = 50L),
                levels = c(0.01, 0.025, 0.05, 0.1, 0.15, 0.2, 0.3, 0.5)))

## The pairs picture of the rank matrix R against the model: above the
## diagonal the pseudo-observations of each pair with the contours of the
## pair copula's density, below it Kendall's tau of the data and of the
## model, the variables' labels on the diagonal.
nac_pairs <- function(R, model, margins, labels, default, call, col = "#1b9e77",
                      contour.col = "#d95f02", main = NULL, ...) {
  margins <- if (default) "uniform"
             else check_choice(margins, "margins", c("uniform", "normal"), call)
  d <- ncol(R)
  labels <- nac_leaf_labels(labels, d, call)
  n <- nrow(R)
  U <- R / (n + 1)
  normal <- margins == "normal"
  if (normal) U <- qnorm(U)
  grid <- nac_pairs_grid[[margins]]
  at <- grid$at
  pts <- as.matrix(expand.grid(at, at))
  if (normal) pts <- pnorm(pts)
  tau_data <- nac_tau(R)
  tau_model <- tauMatrix(model)
  lim <- if (normal) range(at) else c(0, 1)
  op <- graphics::par(mfrow = c(d, d), mar = rep(0.15, 4), oma = c(2, 2, 3.5, 2),
                      mgp = c(2, 0.4, 0), tcl = -0.2, cex.axis = 0.7)
  on.exit(graphics::par(op))
  for (i in seq_len(d)) for (j in seq_len(d)) {
    graphics::plot.new()
    graphics::plot.window(lim, lim)
    graphics::box(col = "grey60")
    if (i == j) {
      graphics::text(mean(lim), mean(lim), labels[i], cex = 1.1)
    } else if (i < j) {
      graphics::points(U[, j], U[, i], pch = 20, cex = 0.25, col = col)
      z <- dnac(pts, nac_margin(model, c(j, i)))
      if (normal) z <- z * dnorm(qnorm(pts[, 1L])) * dnorm(qnorm(pts[, 2L]))
      graphics::contour(at, at, matrix(z, length(at)), levels = grid$levels,
                        add = TRUE, drawlabels = FALSE, col = contour.col)
    } else {
      graphics::text(mean(lim), mean(lim) + 0.15 * diff(lim),
                     sprintf("data %.2f", tau_data[i, j]), cex = 0.9)
      graphics::text(mean(lim), mean(lim) - 0.15 * diff(lim),
                     sprintf("model %.2f", tau_model[i, j]), cex = 0.9,
                     col = contour.col)
    }
    if (i == 1L && j > 1L && j %% 2L == 0L) graphics::axis(3)
    if (j == d && i < d && i %% 2L == 1L) graphics::axis(4)
  }
  graphics::mtext(if (is.null(main))
    sprintf("Pseudo-observations and the %s%s", nac_pairs_title(model),
            if (normal) " (normal scale)" else "")
    else main, outer = TRUE, line = 2, cex = 0.9)
  graphics::mtext("below the diagonal: Kendall's tau", side = 1, outer = TRUE,
                  line = 0.5, cex = 0.7)
  invisible(NULL)
}

## The pair copulas of a model as a title names them: the survival
## copulas where every variable is reflected, the reflected variables
## named where some are.
nac_pairs_title <- function(model) {
  r <- sort(as.integer(model$reflect))
  if (!length(r)) sprintf("%s pair copulas", model$family)
  else if (length(r) == nac_dim(model))
    sprintf("survival %s pair copulas", model$family)
  else sprintf("%s pair copulas, variables %s reflected", model$family,
               paste(r, collapse = ", "))
}

## The Kendall plot of the rank matrix R against the model, from nsim
## samples of the model drawn from a fixed seed, the caller's stream left
## as it was; at most nmax observations (every k-th of a larger sample).
nac_kendall_plot <- function(R, model, main, nsim = 39L, nmax = 2000L, ...) {
  n <- nrow(R)
  if (n > nmax) {
    R <- nac_ranks(R[unique(round(seq(1, n, length.out = nmax))), , drop = FALSE])
    n <- nrow(R)
  }
  W <- sort(nac_ecopula(R))
  sims <- nac_with_seed(1L, vapply(seq_len(nsim), function(b)
    sort(nac_ecopula(nac_ranks(rnac(n, model)))), numeric(n)))
  E <- rowMeans(sims)
  band <- apply(sims, 1L, range)
  graphics::plot(E, W, type = "n", xlim = c(0, 1), ylim = c(0, 1),
                 xlab = "expected order statistics under the model",
                 ylab = "empirical copula at the data, sorted",
                 main = if (is.null(main)) "Kendall plot" else main, ...)
  graphics::polygon(c(E, rev(E)), c(band[1L, ], rev(band[2L, ])), col = "grey85",
                    border = NA)
  graphics::abline(0, 1, col = "grey40", lty = 2)
  graphics::points(E, W, pch = 20, cex = 0.4)
  invisible(NULL)
}

## The probability plot of the Rosenblatt transform of the rank matrix R
## under the model.
nac_rosenblatt_plot <- function(R, model, main, ...) {
  n <- nrow(R)
  d <- ncol(R)
  E <- ros_forward(R / (n + 1), ros_plan(model, seq_len(d)))
  Z <- sort(pchisq(rowSums(qnorm(E)^2), d))
  i <- seq_len(n)
  p <- i / (n + 1)
  graphics::plot(p, Z, type = "n", xlim = c(0, 1), ylim = c(0, 1),
                 xlab = "uniform probabilities i / (n + 1)",
                 ylab = sprintf("sorted pchisq(sum of qnorm(E)^2, %d)", d),
                 main = if (is.null(main)) "Rosenblatt transform" else main, ...)
  graphics::polygon(c(p, rev(p)), c(qbeta(0.025, i, n + 1 - i),
                                    rev(qbeta(0.975, i, n + 1 - i))),
                    col = "grey85", border = NA)
  graphics::abline(0, 1, col = "grey40", lty = 2)
  graphics::points(p, Z, pch = 20, cex = 0.4)
  invisible(NULL)
}

## The value of expr evaluated after set.seed(seed), the caller's stream
## (or its absence) put back afterwards.
nac_with_seed <- function(seed, expr) {
  genv <- globalenv()
  had <- exists(".Random.seed", envir = genv, inherits = FALSE)
  saved <- if (had) get(".Random.seed", envir = genv)
  kinds <- RNGkind()
  on.exit({
    RNGkind(kinds[1L], kinds[2L], kinds[3L])
    if (had) assign(".Random.seed", saved, envir = genv)
    else if (exists(".Random.seed", envir = genv, inherits = FALSE))
      rm(".Random.seed", envir = genv)
  })
  set.seed(seed, kind = "Mersenne-Twister", normal.kind = "Inversion",
           sample.kind = "Rejection")
  expr
}
