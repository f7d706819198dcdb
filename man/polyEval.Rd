\name{polyEval}
\alias{polyEval}
\title{Polynomial Evaluation}
\description{
  Evaluates a polynomial, given by its coefficients, at every element of a
  vector by Horner's scheme.
}
\usage{
polyEval(coef, x)
}
\arguments{
  \item{coef}{a numeric vector of coefficients \eqn{c_0, \dots, c_{m-1}}{c[0], ..., c[m-1]},
    constant term first, or \code{NULL} (no coefficients).}
  \item{x}{a numeric vector of points, or \code{NULL}.}
}
\section{Missing values}{
  A logical \code{NA}, in \code{coef} or \code{x}, counts as a numeric
  \code{NA}; a missing coefficient or point gives \code{NA} or
  \code{NaN}, except that a single coefficient is the value at every
  point.
}
\details{
  \deqn{p(x) = \sum_{j=0}^{m-1} c_j x^j
    = c_0 + x\,(c_1 + x\,(c_2 + \cdots + x\,c_{m-1})),}{p(x) = c[0] + c[1] x + ... + c[m-1] x^(m-1)
    = c[0] + x (c[1] + x (c[2] + ... + x c[m-1])),}
  computed from the inside out, with each product rounded before the sum.
  With no coefficients the polynomial is 0 everywhere, and with one it is
  the constant \eqn{c_0}{c[0]}, also at infinite and \code{NaN} points.
}
\value{
  A double vector with the values of the polynomial: a copy of
  \code{x} converted to doubles (so keeping the attributes that conversion
  keeps, such as names or dimensions), with each element replaced by its
  value.  A \code{NULL} \code{x} gives \code{numeric(0)}.
}
\seealso{\code{\link{polyroot}} for the roots of a polynomial;
  \code{\link{sinc}} and \code{\link{zolotarevA}}, the other special
  functions.}
\examples{
polyEval(c(1, 2, 3), 0:2)          # 1 + 2x + 3x^2: 1 6 17
polyEval(c(1, 2, 3), c(a = -1, b = 0.5))
polyEval(NULL, 1:3)                # 0 0 0
}
\keyword{math}
