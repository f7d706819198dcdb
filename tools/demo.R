# A short demonstration of the samplers.
library(velmora)
set.seed(2026)
cat("Positive stable variates, alpha = 0.5:\n")
print(.Call("rstable_c", 5L, 0.5, PACKAGE = "velmora"))
cat("Tilted stable variates (DR), V0 = 1, 10, 100, h = 1, alpha = 0.5:\n")
print(.Call("retstable_c", c(1, 10, 100), 1, 0.5, "DR", PACKAGE = "velmora"))
