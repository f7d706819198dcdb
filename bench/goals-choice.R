## Goals of the automatic choice: fitNAC(x, <five families>, method = "ml")
## on the EuStockMarkets returns (every family as it is and as its survival
## copula on the trees of the merge path, the best five maximised, the
## standard errors on ranks), against one maximisation of the chosen model
## on its tree with its standard errors.  The issue's goal is absolute:
## under a minute on one core (the note).

goals_choice <- function(quick) {
  families <- c("AMH", "Clayton", "Frank", "Gumbel", "Joe")
  list(
    goal_case("fitNAC(x, five families, method = \"ml\"), EuStockMarkets returns", 10,
              setup = function() {
                x <- diff(log(EuStockMarkets))
                list(x = x, model = fitNAC(x, families, method = "ml")$model)
              },
              call = function(e) fitNAC(e$x, families, method = "ml"),
              comparator = function(e)
                fitNAC(e$x, model = e$model, method = "ml", survival = FALSE),
              rounds = if (quick) 1L else 3L,
              note = "goal: the call under 60 s on one core")
  )
}
