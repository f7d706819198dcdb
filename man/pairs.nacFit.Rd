\name{pairs.nacFit}
\alias{pairs.nacFit}
\alias{pairs.nacModel}
\title{Pairs of Pseudo-Observations with the Fitted Pair Copulas}
\description{
  A matrix of pictures, one for each pair of variables: the
  pseudo-observations of the data with the contours of the density of
  the pair's copula in the fitted model, and Kendall's tau of the data
  and of the model.
}
\usage{
\method{pairs}{nacFit}(x, data, margins = c("uniform", "normal"),
      labels = colnames(x$tau), ...)

\method{pairs}{nacModel}(x, data, margins = c("uniform", "normal"),
      labels = colnames(data), ...)
}
\arguments{
  \item{x}{a fit from \code{\link{fitNAC}}, or a \code{\link{nacModel}}.}
  \item{data}{the data, as \code{fitNAC()} takes them.  For a fit it may
    be left out: the data of the fit's call are found as
    \code{\link{update}()} finds them, and must be those the fit was
    made to.  Columns named as the model's variables are matched by
    name.}
  \item{margins}{\code{"uniform"}: the pseudo-observations and the
    contours of the pair copula's density; \code{"normal"}: their normal
    scores \code{qnorm(U)} and the contours of the density of the pair
    with standard normal margins, on which a Gaussian copula has
    elliptical contours and tail dependence shows as a peak in a corner.}
  \item{labels}{the names of the variables on the diagonal.}
  \item{\dots}{\code{col} (of the points), \code{contour.col} and
    \code{main}.}
}
\details{
  Above the diagonal, the panel in row \eqn{i} and column \eqn{j} shows
  the pseudo-observations of variable \eqn{j} (across) and \eqn{i} (up)
  and the contours of the density of their copula in the model, the
  bivariate margin \code{\link{nacMargin}(model, c(j, i))}; below it,
  Kendall's tau of the pair in the data and in the model
  (\code{\link{tauMatrix}}).
}
\value{
  \code{NULL}, invisibly.
}
\seealso{
  \code{\link{plot.nacFit}} for the tree, the Kendall plot and the
  probability plot of the Rosenblatt transform; \code{\link{gofNAC}}.
}
\examples{
x <- diff(log(EuStockMarkets))
fit <- fitNAC(x, "Gumbel", method = "ml")
pairs(fit)
pairs(fit, margins = "normal")
}
\keyword{hplot}
