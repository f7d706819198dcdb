## An interrupt of rnac() in blocks under plan(multisession) must leave the
## session able to sample.  Run by tools/interrupt, which sends SIGINT to
## this process while its first call draws; prints what the next call did.
library(velmora)
future::plan("multisession", workers = 2)
m <- nacModel("Gumbel", 1.5, 1:2, list(nacModel("Gumbel", 3, 3:6),
                                     nacModel("Gumbel", 4, 7:10)))
invisible(rnac(2000, m, blocksize = 1000))          # the workers are up
cat("drawing\n")
first <- tryCatch({ rnac(4e6, m, blocksize = 1e4); "finished" },
                  interrupt = function(e) "interrupted")
cat("first call:", first, "\n")
t0 <- proc.time()[["elapsed"]]
second <- tryCatch({ x <- rnac(50000, m, blocksize = 1e4); paste("drew", nrow(x), "rows") },
                   error = function(e) paste("error:", conditionMessage(e)))
cat(sprintf("second call: %s in %.1f s\n", second, proc.time()[["elapsed"]] - t0))
