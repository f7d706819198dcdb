# Demonstration: a three-level nested Archimedean copula of each family,
# built from Kendall's tau, sampled with rnac(); Kendall's tau of the
# samples against the model's, the empirical distribution function against
# pnac(), and scatter plots of one pair per level written to
# demo-output/nac-levels.png.  Then the five families fitted to daily
# stock index returns, with a goodness-of-fit test, and the data against a
# sample of the best fit in demo-output/eustock-pairs.png; the choice by
# maximum likelihood (families, survival copulas, trees), its candidates,
# and the tree of the best in demo-output/eustock-tree.png; a
# likelihood-ratio test, conditional quantiles, and the two-parameter
# family BB1, with both tails, as it is and as its survival copula.
library(velmora)

## Dimension 6: variable 1 at the root; variable 2 in a child whose own
## child holds variables 3 and 4; variables 5 and 6 in a second child.  Kendall's
## tau at the nodes: 0.2 (root), 0.5 (child), 0.8 (grandchild), 0.6
## (second child); AMH, whose tau is below 1/3, gets smaller values.
tau_nodes <- c(root = 0.2, child = 0.5, grandchild = 0.8, child2 = 0.6)
tree <- function(family, tau) {
    th <- tau2theta(family, tau)
    nacModel(family, th[1], 1,
             list(nacModel(family, th[2], 2, nacModel(family, th[3], 3:4)),
                  nacModel(family, th[4], 5:6)))
}
families <- c("AMH", "Clayton", "Frank", "Gumbel", "Joe")
taus <- lapply(setNames(families, families), function(f)
    if (f == "AMH") c(root = 0.05, child = 0.15, grandchild = 0.3, child2 = 0.25)
    else tau_nodes)
models <- lapply(families, function(f) tree(f, taus[[f]]))
names(models) <- families

cat("The Gumbel model:\n")
print(models$Gumbel)

## The pair of variables that each node joins, and the node's tau
pairs <- rbind(root = c(1, 2), child = c(2, 3), grandchild = c(3, 4),
               child2 = c(5, 6))
n <- 5000
set.seed(2026)
samples <- lapply(models, function(m) rnac(n, m))

rows <- list()
for (f in families) {
    U <- samples[[f]]
    k <- cor(U[1:2000, ], method = "kendall")
    for (lv in rownames(pairs))
        rows[[length(rows) + 1]] <- data.frame(
            family = f, node = lv, pair = paste(pairs[lv, ], collapse = "-"),
            tau_model = taus[[f]][[lv]],
            tau_sample = k[pairs[lv, 1], pairs[lv, 2]])
}
tab <- do.call(rbind, rows)
tab$difference <- tab$tau_sample - tab$tau_model
cat("\nKendall's tau of the samples (", n, " observations, the first 2000",
    " for tau, seed 2026) against the model:\n\n", sep = "")
print(format(tab, digits = 3), row.names = FALSE)

## The empirical distribution function against the copula's
u <- c(0.7, 0.6, 0.8, 0.75, 0.5, 0.9)
cdf <- t(vapply(families, function(f) {
    U <- samples[[f]]
    c(copula = pnac(u, models[[f]]),
      sample = mean(colSums(t(U) <= u) == length(u)))
}, numeric(2)))
cat("\nAt u = (", paste(u, collapse = ", "), "): pnac() against the share",
    " of the sample below u (standard error at most ",
    format(0.5 / sqrt(n), digits = 2), "):\n\n", sep = "")
print(round(cdf, 4))

## Strong dependence: Kendall's tau 0.98 in the grandchild
strong <- t(vapply(setdiff(families, "AMH"), function(f) {
    U <- rnac(n, tree(f, c(0.3, 0.9, 0.98, 0.95)))
    c(min = min(U), "1 - max" = 1 - max(U),
      tau34 = cor(U[1:2000, 3], U[1:2000, 4], method = "kendall"))
}, numeric(3)))
cat("\nKendall's tau 0.98 in the grandchild: every value strictly inside",
    "(0, 1):\n\n")
print(signif(strong, 4))

## Scatter plots: for each family one pair per level
out_dir <- "demo-output"
dir.create(out_dir, showWarnings = FALSE)
file <- file.path(out_dir, "nac-levels.png")
png(file, width = 880, height = 1100, res = 100)
op <- par(mfrow = c(5, 4), mar = c(1.2, 1.2, 2, 0.5), oma = c(0, 0, 2.5, 0),
          mgp = c(2, 0.3, 0), tcl = -0.2, cex.axis = 0.7)
cols <- c("#66a61e", "#1b9e77", "#d95f02", "#7570b3", "#e7298a")
for (k in seq_along(families)) {
    f <- families[k]
    U <- samples[[f]][1:600, ]
    for (lv in rownames(pairs)) {
        plot(U[, pairs[lv, 1]], U[, pairs[lv, 2]], pch = 20, cex = 0.35,
             col = cols[k], xlab = "", ylab = "", xlim = c(0, 1),
             ylim = c(0, 1), asp = 1)
        title(sprintf("%s %s: tau %g", f, lv, taus[[f]][[lv]]),
              cex.main = 0.85, font.main = 1)
    }
}
mtext("Three-level nested Archimedean copulas (rnac): one pair per node",
      outer = TRUE, cex = 1)
par(op)
invisible(dev.off())
cat("\nScatter plots written to", file, "\n")

## Fitting: daily log-returns of four European stock indices
x <- diff(log(EuStockMarkets))
families <- c("AMH", "Clayton", "Frank", "Gumbel", "Joe")
set.seed(1)
gof <- t(vapply(families, function(f) {
    fit <- fitNAC(x, f)
    g <- gofNAC(x, fit, B = 20)
    c(root_theta = fit$model$theta, child_theta = fit$model$children[[1]]$theta,
      statistic = unname(g$statistic), p.value = g$p.value)
}, numeric(4)))
best <- fitNAC(x, families)
cat("\nEuStockMarkets, daily log-returns of", paste(colnames(x), collapse = ", "),
    "(", nrow(x), "days ): the best fit on Kendall's tau (each family as it is",
    "and as its survival copula), and for each family its fit with the",
    "Cramer-von Mises statistic and its bootstrap p-value (B = 20):\n\n")
print(best$model)
print(signif(gof, 4))
file2 <- file.path(out_dir, "eustock-pairs.png")
png(file2, width = 900, height = 450, res = 100)
op <- par(mfrow = c(1, 2), mar = c(0.5, 0.5, 2, 0.5))
for (k in 1:2) {
    U <- if (k == 1) pobs(x) else rnac(nrow(x), best$model)
    plot.new()
    title(if (k == 1) "data: pseudo-observations"
          else sprintf("sample of the fitted %s%s copula",
                       if (length(best$reflect)) "survival " else "", best$family),
          cex.main = 0.95)
    p <- ncol(U)
    w <- 1 / p
    for (i in 1:p) for (j in 1:p) {
        x0 <- (j - 1) * w
        y0 <- 1 - i * w
        rect(x0, y0, x0 + w, y0 + w, border = "grey60")
        if (i == j) text(x0 + w / 2, y0 + w / 2, colnames(x)[i], cex = 0.8)
        else points(x0 + w * (0.04 + 0.92 * U[, j]), y0 + w * (0.04 + 0.92 * U[, i]),
                    pch = ".", col = if (k == 1) "#1b9e77" else "#d95f02")
    }
}
par(op)
invisible(dev.off())
cat("\nThe data against a sample of the fitted copula written to", file2, "\n")

## Maximum likelihood, the tree chosen by AIC: the candidates, and the tree
## of the best
ml <- fitNAC(x, families, method = "ml")
cat("\nMaximum likelihood, the families as they are and as survival copulas on",
    "the trees of the merge path, the best five by AIC at the tau estimates",
    "maximised:\n\n")
print(ml)
cat("\nThe best by AIC, with standard errors on ranks:\n\n")
print(round(cbind(estimate = coef(ml), se = sqrt(diag(vcov(ml)))), 4))
file3 <- file.path(out_dir, "eustock-tree.png")
png(file3, width = 640, height = 400, res = 100)
plot(ml, main = sprintf("EuStockMarkets: the %s%s tree by maximum likelihood",
                        if (length(ml$reflect)) "survival " else "", ml$family),
     cex.main = 0.95)
invisible(dev.off())
cat("\nThe fitted tree written to", file3, "\n")

## The one-node tree against the best by a likelihood-ratio test, and the
## conditional quantiles of the other indices on a day when the DAX is at
## its 1 % quantile
one <- update(ml, family = "Gumbel", model = nacModel("Gumbel", 1.5, 1:4))
cat("\n")
print(anova(one, ml))
cat("\nConditional 5 % and 50 % quantiles of the copula values given DAX = 0.01:\n\n")
print(round(qnac(c(0.05, 0.5), ml, given = c(DAX = 0.01)), 4))

## Both tails at once: BB1 by maximum likelihood, the tree chosen by AIC,
## as it is and as its survival copula
bb1 <- fitNAC(x, "BB1", method = "ml")
bb1_plain <- fitNAC(x, "BB1", method = "ml", survival = FALSE)
cat("\nBB1 by maximum likelihood: AIC as it is and of the better of it and",
    "its survival copula, and the coefficients of the better:\n\n")
print(round(setNames(c(AIC(bb1_plain), AIC(bb1)),
                     c("BB1", if (length(bb1$reflect)) "survival BB1" else "BB1 chosen")), 2))
print(round(coef(bb1), 4))
