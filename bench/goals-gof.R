## Goals of the goodness-of-fit test and of the tau fit at large n, against
## Kendall's tau matrix of the same data (corKendall()).

goals_gof <- function(quick) {
  nested10 <- function(n, seed) {
    set.seed(seed)
    rnac(n, model_of("d10", "Gumbel"))
  }
  list(
    goal_case("gofNAC(x, fit, B = 2), n = 2e4, d = 10 nested Gumbel", 15,
              setup = function() {
                x <- nested10(if (quick) 5e3 else 2e4, 1)
                list(x = x, fit = fitNAC(x, "Gumbel"))
              },
              call = function(e) { set.seed(2); gofNAC(e$x, e$fit, B = 2) },
              comparator = function(e) corKendall(e$x),
              rounds = if (quick) 1L else 3L)
  )
}
