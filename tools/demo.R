# Demonstration: samples from a nested Archimedean copula of each family,
# empirical against theoretical Kendall's tau, and a scatter-plot matrix
# written to demo-output/nacopula-pairs.png.
library(velmora)

## Kendall's tau of the one-level families
tau_family <- function(family, theta)
    switch(family,
           Clayton = theta / (theta + 2),
           Gumbel  = 1 - 1 / theta,
           Frank   = {
               D1 <- integrate(function(t) t / expm1(t), 0, theta)$value / theta
               1 - 4 / theta + 4 * D1 / theta
           },
           Joe     = {
               r <- function(t) {
                   s <- (1 - t)^theta
                   log1p(-s) * (1 - s) / (theta * (1 - t)^(theta - 1))
               }
               1 + 4 * integrate(r, 0, 1)$value
           })

## One root variable and two children of dimension 2 each:
## columns 1 = root, 2:3 = child 1, 4:5 = child 2.
models <- list(
    Clayton = list(theta0 = 1,   theta1 = c(3, 6)),
    Gumbel  = list(theta0 = 1.5, theta1 = c(2.5, 4)),
    Frank   = list(theta0 = 3,   theta1 = c(7, 12)),
    Joe     = list(theta0 = 1.5, theta1 = c(3, 5)))
n <- 2000
d <- c(2, 2)
d0 <- 1
block <- c(rep(0, d0), rep(seq_along(d), d))

set.seed(2026)
samples <- list()
rows <- list()
for (family in names(models)) {
    m <- models[[family]]
    U <- rnacopula(n, family, m$theta0, m$theta1, d, d0)
    samples[[family]] <- U
    tau <- cor(U, method = "kendall")
    ## pairs grouped by the copula that governs them
    groups <- list(root = NULL, child1 = NULL, child2 = NULL)
    for (i in 1:(ncol(U) - 1)) for (j in (i + 1):ncol(U)) {
        g <- if (block[i] == block[j] && block[i] > 0)
            paste0("child", block[i]) else "root"
        groups[[g]] <- c(groups[[g]], tau[i, j])
    }
    theta <- c(root = m$theta0, child1 = m$theta1[1], child2 = m$theta1[2])
    for (g in names(groups))
        rows[[length(rows) + 1]] <- data.frame(
            family = family, level = g, theta = theta[[g]],
            pairs = length(groups[[g]]),
            tau_theory = tau_family(family, theta[[g]]),
            tau_sample = mean(groups[[g]]))
}
tab <- do.call(rbind, rows)
tab$difference <- tab$tau_sample - tab$tau_theory

cat("Nested Archimedean copulas: 1 root variable, two children of",
    "dimension 2,", n, "observations each (seed 2026).\n")
cat("Kendall's tau, theory against sample (sample: mean over the",
    "pairs of each level):\n\n")
print(format(tab, digits = 3), row.names = FALSE)
cat("\nLargest |difference|:", format(max(abs(tab$difference)), digits = 3),
    "(standard error of one estimate about", format(0.67 / sqrt(n), digits = 2),
    "or less)\n")

## Scatter-plot matrix of the four samples, 400 observations each
out_dir <- "demo-output"
dir.create(out_dir, showWarnings = FALSE)
file <- file.path(out_dir, "nacopula-pairs.png")
png(file, width = 1000, height = 1000, res = 100, antialias = "none")
op <- par(mfrow = c(2, 2), mar = c(0.5, 0.5, 2, 0.5), oma = c(0, 0, 2, 0))
labels <- c("root", "child 1a", "child 1b", "child 2a", "child 2b")
cols <- c("#1b9e77", "#d95f02", "#7570b3", "#e7298a")
for (k in seq_along(samples)) {
    family <- names(samples)[k]
    U <- samples[[family]][1:400, ]
    m <- models[[family]]
    ## a small pairs plot drawn into one panel of the 2 x 2 layout
    plot.new()
    title(sprintf("%s: theta0 = %g, theta1 = %g, %g", family, m$theta0,
                  m$theta1[1], m$theta1[2]), cex.main = 0.95)
    p <- ncol(U)
    w <- 1 / p
    for (i in 1:p) for (j in 1:p) {
        x0 <- (j - 1) * w
        y0 <- 1 - i * w
        rect(x0, y0, x0 + w, y0 + w, border = "grey60")
        if (i == j) {
            text(x0 + w / 2, y0 + w / 2, labels[i], cex = 0.75)
        } else {
            points(x0 + w * (0.04 + 0.92 * U[, j]),
                   y0 + w * (0.04 + 0.92 * U[, i]),
                   pch = 20, cex = 0.3, col = cols[k])
        }
    }
}
mtext("Samples of nested Archimedean copulas (rnacopula)", outer = TRUE,
      cex = 1.1)
par(op)
invisible(dev.off())
cat("\nScatter-plot matrices written to", file, "\n")
