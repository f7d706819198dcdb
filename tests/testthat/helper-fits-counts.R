# The data of the fits recorded in fixtures/fits-counts.rds (by
# fixtures/make-fits-counts.R) and the parts of a fit compared: a nested
# Gumbel sample with ties, a Clayton sample with two variables reflected,
# and a Frank sample with one variable's taus all negative.
fits_counts_keep <- c("model", "family", "tau", "nodes", "candidates", "vcov",
                      "reflect", "negative", "loglik")

fits_counts_data <- function() {
  tree <- function(f, tt) {
    th <- tau2theta(f, tt)
    nacModel(f, th[1], 1, list(nacModel(f, th[2], 2:3),
                               nacModel(f, th[3], 4, nacModel(f, th[4], 5:6))))
  }
  set.seed(11)
  ties <- round(4 * rnac(200, tree("Gumbel", c(0.2, 0.4, 0.5, 0.7))))
  set.seed(12)
  signs <- rnac(150, tree("Clayton", c(0.3, 0.5, 0.5, 0.7)))
  signs[, c(2, 5)] <- 1 - signs[, c(2, 5)]
  set.seed(13)
  negative <- rnac(120, tree("Frank", c(0.3, 0.3, 0.6, 0.6)))
  negative[, 1] <- -negative[, 1]
  list(ties = ties, signs = signs, negative = negative)
}

# The recorded parts of the fits of those data and of a goodness-of-fit
# test whose bootstrap refits merge nodes by the counts.
fits_counts_record <- function() {
  x <- fits_counts_data()
  parts <- function(fit) unclass(fit)[fits_counts_keep]
  ## (the tied data bring fitNAC()'s warning of ties)
  ties <- suppressWarnings(fitNAC(x$ties, "Gumbel", survival = FALSE))
  out <- list(ties = parts(ties),
              signs = parts(fitNAC(x$signs, c("Clayton", "Gumbel"), survival = FALSE)),
              negative = parts(suppressWarnings(fitNAC(x$negative, "Frank",
                                                       reflect = FALSE,
                                                       survival = FALSE))))
  set.seed(14)
  g <- gofNAC(x$ties, ties, B = 2)
  out$gof <- list(statistic = g$statistic, p.value = g$p.value, boot = g$boot)
  out
}
