# What the installed package shows its users besides its functions: the
# vignette, the help pages and the citation.

test_that("every installed vignette loads nothing from a server", {
  if (identical(Sys.getenv("VELMORA_VIGNETTES"), "0"))
    skip("velmora was installed without its vignettes (VELMORA_VIGNETTES=0)")
  pages <- list.files(system.file("doc", package = "velmora"), "\\.html$",
                      full.names = TRUE)
  pages <- pages[basename(pages) != "index.html"]      # R's own index
  expect_setequal(basename(pages), c("velmora.html", "fitting.html"))
  for (html in pages) {
    page <- paste(readLines(html, warn = FALSE), collapse = "\n")
    # no script, style sheet, image or frame fetched over the network
    expect_false(grepl("<(script|link|img|iframe)[^>]+(src|href)=[\"']?(https?:)?//", page),
                 label = basename(html))
    expect_false(grepl("mathjax", page, ignore.case = TRUE), label = basename(html))
  }
})

test_that("the installed package has its vignette, with math that needs no network", {
  if (identical(Sys.getenv("VELMORA_VIGNETTES"), "0"))
    skip("velmora was installed without its vignette (VELMORA_VIGNETTES=0)")
  found <- vignette(package = "velmora")$results
  expect_true("velmora" %in% found[, "Item"])
  html <- system.file("doc", "velmora.html", package = "velmora")
  expect_true(nzchar(html))
  page <- paste(readLines(html, warn = FALSE), collapse = "\n")
  # formulas as MathML, and no script or style sheet fetched from a server
  expect_match(page, "<math", fixed = TRUE)
  expect_false(grepl("<(script|link)[^>]+(src|href)=\"(https?:)?//", page))
})

# Each help page of the installed package as the text help shows it.
help_texts <- function() {
  db <- tools::Rd_db("velmora")
  lapply(db, function(rd) {
    out <- textConnection("txt", "w", local = TRUE)
    on.exit(close(out))
    tools::Rd2txt(rd, out = out, options = list(underline_titles = FALSE))
    paste(txt, collapse = "\n")
  })
}

test_that("every formula of the help pages has a plain-text form", {
  for (page in names(texts <- help_texts())) {
    # TeX commands such as \frac, or subscripts in braces, show where a
    # formula has none (the text help turns Greek letters into words)
    expect_false(grepl("\\\\[A-Za-z]+|_\\{", texts[[page]]), label = page)
  }
})

test_that("the help pages speak of what an installed package shows", {
  source_words <- c("registered routine", "source repository", "bench/",
                    "RESULTS.md", ".cpp", "src/", "tests/testthat")
  for (page in names(texts <- help_texts())) for (w in source_words)
    expect_false(grepl(w, texts[[page]], fixed = TRUE),
                 label = paste(page, "mentions", w))
})

test_that("citation() names the package and the papers of its methods", {
  cit <- citation("velmora")
  expect_s3_class(cit, "citation")
  text <- gsub("\\s+", " ", paste(format(cit, style = "text"), collapse = " "))
  for (ref in c("velmora: Sampling, Evaluating and Fitting Nested Archimedean Copulas",
                "Efficiently Sampling Nested Archimedean Copulas",
                "Nested Archimedean Copulas Meet R",
                "Sampling Nested Archimedean Copulas",
                "Exponentially and Polynomially Tilted Stable Distributions",
                "Stable Densities Under Change of Scale",
                "Logarithmically Distributed Pseudo-Random Variables",
                "Families of Multivariate Distributions"))
    expect_match(text, ref, fixed = TRUE)
  expect_match(text, paste("R package version", packageVersion("velmora")),
               fixed = TRUE)
})

test_that("a help page refers only to sections it has", {
  q <- "[\u2018']"
  topics <- names(readRDS(system.file("help", "aliases.rds", package = "velmora")))
  for (page in names(texts <- help_texts())) {
    txt <- gsub("\\s+", " ", texts[[page]])
    pat <- paste0("(under|see) ", q, "[^\u2019']+[\u2019']")
    refs <- regmatches(txt, gregexpr(pat, txt))[[1]]
    names <- unique(gsub(paste0("^(under|see) ", q, "|[\u2019']$"), "", refs))
    # links to other help pages are quoted too
    for (name in setdiff(names, topics))
      expect_true(grepl(paste0(" ", name, ": "), txt, fixed = TRUE),
                  label = paste(page, "has the section", name))
  }
})

test_that("?rnac lists the root and child laws of each family in text help", {
  txt <- gsub("\\s+", " ", help_texts()[["rnac.Rd"]])
  for (law in c("AMH: at the root, geometric on {1, 2, ...}",
                "Clayton: at the root, Gamma with shape 1/theta; given Vp, tilted stable",
                "Joe: at the root, Sibuya with parameter 1/theta; given Vp, the sum of Vp Sibuya(alpha) variates"))
    expect_match(txt, law, fixed = TRUE)
})
