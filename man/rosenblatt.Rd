\name{rosenblatt}
\alias{rosenblatt}
\title{Rosenblatt Transform of Nested Archimedean Copulas and Its Inverse}
\description{
  Maps observations of a nested Archimedean copula to independent
  standard uniforms by the conditional distributions of each variable
  given the variables before it, or, with \code{inverse = TRUE}, maps
  independent uniforms to observations of the copula.
}
\usage{
rosenblatt(u, model, inverse = FALSE)
}
\arguments{
  \item{u}{a numeric vector of length \eqn{d} (one point) or a numeric
    matrix or data frame with \eqn{d} columns, \eqn{d} the dimension of
    \code{model}, with values in \eqn{(0, 1)} or \code{NA}.  Where
    both the model and \code{u} have variable names (a fit has its
    data's column names), the columns are matched by name, in any order,
    and the result is in the model's order; other names are refused.}
  \item{model}{a \code{\link{nacModel}} whose variables are
    \eqn{1, \dots, d}{1, ..., d}, or a fit from \code{\link{fitNAC}}
    (its model is taken).  A variable reflected by
    \code{\link{nacReflect}} is conditioned on, and transformed, as the
    model's own: its conditional distribution is one minus that of the
    unreflected copula at one minus the values.}
  \item{inverse}{\code{FALSE} for the transform, \code{TRUE} for its
    inverse.}
}
\details{
  \subsection{The transform}{
    For a copula \eqn{C} of \eqn{(U_1, \dots, U_d)}{(U_1, ..., U_d)},
    the Rosenblatt (1952) transform is
    \deqn{E_1 = U_1, \quad E_k = C(U_k \mid U_1, \dots, U_{k-1}), \quad k = 2, \dots, d,}{%
      E_1 = U_1,  E_k = C(U_k | U_1, ..., U_(k-1)),  k = 2, ..., d,}
    with the conditional distribution function
    \deqn{C(u_k \mid u_1, \dots, u_{k-1}) = \frac{\partial^{k-1} C(u_1, \dots, u_k, 1, \dots, 1) / \partial u_1 \cdots \partial u_{k-1}}{\partial^{k-1} C(u_1, \dots, u_{k-1}, 1, \dots, 1) / \partial u_1 \cdots \partial u_{k-1}}.}{%
      C(u_k | u_1, ..., u_(k-1)) = d^(k-1) C(u_1, ..., u_k, 1, ..., 1) / d^(k-1) C(u_1, ..., u_(k-1), 1, ..., 1),}
    the derivatives taken in \eqn{u_1, \dots, u_{k-1}}{u_1, ..., u_(k-1)}.
    When the rows of \code{u} come from \code{model}, the columns of the
    result are independent and standard uniform; the order of the
    variables matters, and the variables are taken as numbered in the
    model.  The derivatives are computed as those of \code{\link{dnac}},
    as sums of non-negative terms carried in logarithms, and the
    conditional distributions of all columns take a number of such
    evaluations proportional to \eqn{d} per block of points, so that the
    transform of an \eqn{n \times d}{n x d} matrix takes time of order
    \eqn{n d} times the depth of the tree (and a power of \eqn{d} in the
    size of the polynomials involved).  The logarithm of each value is
    accurate to about \eqn{10^{-12}}{1e-12} relative to its size (or
    absolutely, where it is below 1), also at points within
    \eqn{10^{-6}}{1e-6} of 0 or 1 and at strong dependence; a value that
    would round to 0 or 1 is returned as the smallest double above 0 or
    the largest below 1, so that every value lies in \eqn{(0, 1)}.  The
    value of a reflected variable is one minus a conditional
    distribution function: where it is below 0.01 it is formed from the
    integral of the conditional density (an exp-sinh rule, checked
    against the rule of twice its step and taken again on Gauss--Legendre
    panels where they differ), so that small values keep their relative
    accuracy, and the inverse solves for them on the same integral.
  }
  \subsection{The inverse}{
    With \code{inverse = TRUE}, \eqn{x_1 = u_1}{x_1 = u_1} and, for
    \eqn{k = 2, \dots, d}{k = 2, ..., d} in turn, \eqn{x_k} solves
    \eqn{C(x_k \mid x_1, \dots, x_{k-1}) = u_k}{C(x_k | x_1, ..., x_(k-1)) = u_k}.
    The root is searched for on the scale
    \eqn{s = \log \psi^{-1}(x_k)}{s = log psi^(-1)(x_k)} of the generator
    of the node holding variable \eqn{k}, where
    \eqn{\log(-\log C)}{log(-log C)} is increasing and nearly linear in
    both tails, by Newton steps (the derivative is the conditional
    density) kept inside a bracket of the root and replaced by bisection
    where they would leave it or shrink too slowly, row by row, until a
    step is below \eqn{10^{-10}}{1e-10} relative to
    \eqn{\max(1, |s|)}{max(1, |s|)}, or a Newton step below
    \eqn{10^{-5}}{1e-5} relative to it follows one a hundred times larger
    (where the convergence is quadratic, and the error left about the
    square of that step).  For a variable of the root whose
    conditional distribution has a closed-form inverse (the Clayton
    family's, in a model without reflected variables where the earlier
    variables of the transform sit at the root too) that is taken instead.  Each later column is conditioned on
    the solved \eqn{s}, not on its rounded \eqn{x_k}.  Applied to
    independent uniforms, the inverse gives a sample of \code{model};
    \code{\link{rnac}} with \code{given} uses it to draw some variables
    given the others.
  }
  A row with an \code{NA} gives a row of \code{NA}.
}
\value{
  A numeric matrix of the shape of \code{u} (a vector for a vector),
  with the column names of \code{u}: the transform, or with
  \code{inverse = TRUE} the points whose transform is \code{u}.
}
\references{
  Rosenblatt, M. (1952). Remarks on a multivariate transformation.
  \emph{The Annals of Mathematical Statistics} \bold{23}(3), 470--472.

  Hofert, M., Mächler, M. and McNeil, A. J. (2012). Likelihood inference
  for Archimedean copulas in high dimensions under known margins.
  \emph{Journal of Multivariate Analysis} \bold{110}, 133--150.
}
\seealso{
  \code{\link{rnac}} (its argument \code{given}) for conditional
  sampling; \code{\link{gofNAC}}, whose \code{method = "rosenblatt"}
  tests a fit by the transform; \code{\link{dnac}} and
  \code{\link{pnac}}.
}
\examples{
## Clayton in two dimensions: the conditional distribution in closed form
m2 <- nacModel("Clayton", 2, 1:2)
u <- c(0.3, 0.6)
rosenblatt(u, m2)[2]
u[1]^(-3) * (u[1]^-2 + u[2]^-2 - 1)^(-3/2)

## a sample of a nested model goes to independent uniforms and back
th <- tau2theta("Gumbel", c(0.3, 0.7))
m <- nacModel("Gumbel", th[1], 1, nacModel("Gumbel", th[2], 2:3))
set.seed(1)
U <- rnac(1000, m)
E <- rosenblatt(U, m)
round(cor(E, method = "kendall"), 2)
max(abs(rosenblatt(E, m, inverse = TRUE) - U))
}
\keyword{distribution}
\keyword{multivariate}
