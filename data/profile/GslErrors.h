#pragma once
// GSL reports errors through a process-wide handler that aborts by default.
// While one of these lives, GSL calls return their status instead; the
// previous handler comes back at the end of the scope.
#include <gsl/gsl_errno.h>

namespace zarnel::profile {

class GslStatusReturned {
public:
    GslStatusReturned() : previous_(gsl_set_error_handler_off()) {}
    ~GslStatusReturned() { gsl_set_error_handler(previous_); }
    GslStatusReturned(const GslStatusReturned&) = delete;
    GslStatusReturned& operator=(const GslStatusReturned&) = delete;

private:
    gsl_error_handler_t* previous_;
};

} // namespace zarnel::profile
