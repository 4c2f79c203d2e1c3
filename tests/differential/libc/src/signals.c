/* sigaction and sigprocmask over newlib's signal() and raise(). The runtime delivers no signal from outside the
 * program, so a handler runs when the program raises its signal (or is ended by the default action); the mask is
 * the program's own record, which raise() does not consult. newlib defines no flag but SA_NOCLDSTOP (the runtime
 * carries out no child processes): others are refused. */
#include <errno.h>
#include <signal.h>
#include <string.h>

static sigset_t blocked;

int sigaction(int number, const struct sigaction* wanted, struct sigaction* previous) {
    _sig_func_ptr handler;
    if (wanted != NULL && (wanted->sa_flags & ~SA_NOCLDSTOP) != 0) {
        errno = EINVAL;
        return -1;
    }
    handler = signal(number, wanted != NULL ? wanted->sa_handler : SIG_DFL);
    if (handler == SIG_ERR) {
        return -1;
    }
    if (wanted == NULL) {
        signal(number, handler);
    }
    if (previous != NULL) {
        memset(previous, 0, sizeof *previous);
        previous->sa_handler = handler;
    }
    return 0;
}

int sigprocmask(int how, const sigset_t* set, sigset_t* previous) {
    const sigset_t before = blocked;
    if (set != NULL) {
        switch (how) {
            case SIG_BLOCK:
                blocked |= *set;
                break;
            case SIG_UNBLOCK:
                blocked &= ~*set;
                break;
            case SIG_SETMASK:
                blocked = *set;
                break;
            default:
                errno = EINVAL;
                return -1;
        }
    }
    if (previous != NULL) {
        *previous = before;
    }
    return 0;
}
