## An interrupt of rnac() in blocks, or of gofNAC(), under
## plan(multisession) must leave the session able to go on, with the old
## workers stopped.  Run by tools/interrupt, which sends SIGINT to this
## process (or to its process group) while its first call computes;
## prints what happened to the old workers and what the next call did.
## The first argument names the function, "rnac" or "gofNAC".
library(velmora)
what <- commandArgs(TRUE)[1L]
future::plan("multisession", workers = 2)
## the process ids of the workers, and whether a process still runs (a
## stopped worker can linger as a zombie, state Z, until it is reaped)
pids <- function()
  unique(unlist(future.apply::future_lapply(1:4, function(i) Sys.getpid())))
running <- function(pid) {
  stat <- sprintf("/proc/%d/stat", pid)
  if (!file.exists(stat)) return(FALSE)
  state <- tryCatch(strsplit(readLines(stat, warn = FALSE), ") ", fixed = TRUE)[[1L]][2L],
                    error = function(e) "X")
  !startsWith(state, "Z") && !startsWith(state, "X")
}
m <- nacModel("Gumbel", 1.5, 1:2, list(nacModel("Gumbel", 3, 3:6),
                                     nacModel("Gumbel", 4, 7:10)))
set.seed(1)
U <- rnac(3000, nacModel("Gumbel", 2, 1, nacModel("Gumbel", 3, 2:3)))
fit <- fitNAC(U, "Gumbel")
old <- pids()                                       # the workers are up
first_call <- switch(what,
  rnac = function() rnac(3e7, m, blocksize = 1e5),
  gofNAC = function() gofNAC(U, fit, B = 3000))
second_call <- switch(what,
  rnac = function() paste("drew", nrow(rnac(50000, m, blocksize = 1e4)), "rows"),
  gofNAC = function() {
    g <- gofNAC(U[1:200, ], fitNAC(U[1:200, ], "Gumbel"), B = 20)
    sprintf("tested, p-value %.3f", g$p.value)
  })
cat("drawing\n")
first <- tryCatch({ first_call(); "finished" },
                  interrupt = function(e) "interrupted",
                  error = function(e) paste("error:", conditionMessage(e)))
cat("first call:", first, "\n")
## SIGTERM reaches a worker at once; allow it a few seconds to exit
for (i in 1:50) if (!any(vapply(old, running, NA))) break else Sys.sleep(0.1)
left <- sum(vapply(old, running, NA))
cat(sprintf("old workers: %s\n", if (left) paste(left, "of", length(old), "still running")
                                 else "stopped"))
t0 <- proc.time()[["elapsed"]]
second <- tryCatch(second_call(), error = function(e) paste("error:", conditionMessage(e)))
cat(sprintf("second call: %s in %.1f s\n", second, proc.time()[["elapsed"]] - t0))
