#ifndef GKBSPLINECURVERECOGNIZEINTERNAL_H
#define GKBSPLINECURVERECOGNIZEINTERNAL_H

// While one lives on a thread, the arc test GkBSplineCurve::CreateAnalyticCurve
// makes of a plain rational quadratic B-spline is kept, and answered again for
// a curve whose degree, knots, control points and weights, and the tolerance
// asked for, are the same to the bit: the test reads nothing else. A test that
// reported anything on the way is not kept. The rays a merge fires through
// its faces' parameter boxes are such curves, many of them fired again and
// again from the same points over the same boxes; scopes nest.
class gkbsc_ArcScope {
public:
    gkbsc_ArcScope();
    ~gkbsc_ArcScope();
    gkbsc_ArcScope(const gkbsc_ArcScope&) = delete;
    gkbsc_ArcScope& operator=(const gkbsc_ArcScope&) = delete;

private:
    bool m_bOwner;
};

#endif
