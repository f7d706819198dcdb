## Goals of the goodness-of-fit test and of the tau fit at large n, against
## Kendall's tau matrix of the same data (corKendall()).

gof_nested10 <- function(n, seed) {
  set.seed(seed)
  rnac(n, model_of("d10", "Gumbel"))
}

goals_gof <- function(quick) {
  nested10 <- gof_nested10
  list(
    goal_case("gofNAC(x, fit, B = 2), n = 2e4, d = 10 nested Gumbel", 15,
              setup = function() {
                x <- nested10(if (quick) 5e3 else 2e4, 1)
                list(x = x, fit = fitNAC(x, "Gumbel"))
              },
              call = function(e) { set.seed(2); gofNAC(e$x, e$fit, B = 2) },
              comparator = function(e) corKendall(e$x),
              rounds = if (quick) 1L else 3L,
              note = "38 with the concordance counts in R"),
    goal_case("fitNAC(x, \"Gumbel\"), n = 1e5, d = 10 nested Gumbel", 3,
              setup = function() list(x = nested10(if (quick) 2e4 else 1e5, 3)),
              call = function(e) fitNAC(e$x, "Gumbel"),
              comparator = function(e) corKendall(e$x),
              rounds = if (quick) 1L else 5L,
              note = "19 with the concordance counts in R")
  )
}

## The profiles (Rprof, every 10 ms) of the two calls of the goals, the
## slowest first, as markdown: for each, the package's functions with the
## largest total time (their callees included), and all functions by the
## largest time of their own.
report_gof <- function(quick) {
  profile <- function(expr) {
    f <- tempfile()
    on.exit(unlink(f))
    gc(FALSE)
    Rprof(f, interval = 0.01)
    elapsed <- system.time(expr)[["elapsed"]]
    Rprof(NULL)
    list(elapsed = elapsed, summary = summaryRprof(f))
  }
  table_of <- function(df, by, k = 12L) {
    df <- df[order(-df[[by]]), , drop = FALSE][seq_len(min(k, nrow(df))), ]
    c("| function | total (s) | total % | self (s) | self % |",
      "|---|---|---|---|---|",
      sprintf("| `%s` | %.2f | %.0f | %.2f | %.0f |", rownames(df),
              df$total.time, df$total.pct, df$self.time, df$self.pct))
  }
  n_fit <- if (quick) 2e4 else 1e5
  n_gof <- if (quick) 5e3 else 2e4
  x <- gof_nested10(n_fit, 3)
  fit_p <- profile(fitNAC(x, "Gumbel"))
  y <- gof_nested10(n_gof, 1)
  fy <- fitNAC(y, "Gumbel")
  set.seed(2)
  gof_p <- profile(gofNAC(y, fy, B = 2))
  section <- function(title, p) {
    by_total <- p$summary$by.total
    by_self <- p$summary$by.self
    rows <- union(rownames(by_total), rownames(by_self))
    df <- data.frame(total.time = by_total[rows, "total.time"],
                     total.pct = by_total[rows, "total.pct"],
                     self.time = by_self[rows, "self.time"],
                     self.pct = by_self[rows, "self.pct"], row.names = rows)
    df[is.na(df)] <- 0
    rownames(df) <- gsub("\"", "", rownames(df))
    own <- rownames(df) %in% ls(asNamespace("velmora"), all.names = TRUE)
    c(sprintf("### %s: %.2f s", title, p$elapsed), "",
      "The package's functions by total time:", "",
      table_of(df[own, , drop = FALSE], "total.time"), "",
      "By time of their own:", "", table_of(df, "self.time"), "")
  }
  parts <- list(list(sprintf("`fitNAC(x, \"Gumbel\")`, n = %g, d = 10 nested Gumbel", n_fit), fit_p),
                list(sprintf("`gofNAC(x, fit, B = 2)`, n = %g, d = 10 nested Gumbel", n_gof), gof_p))
  parts <- parts[order(-vapply(parts, function(p) p[[2]]$elapsed, 0))]
  c("## Profiles", "",
    "Rprof every 10 ms of one call each, the slowest first.", "",
    unlist(lapply(parts, function(p) section(p[[1]], p[[2]]))))
}
