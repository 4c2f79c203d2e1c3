/* poll() for newlib, which has none on this target: records and events as Linux o32 lays them out
 * (src/linux_system.c checks them against linux_o32.h). */
#ifndef _POLL_H
#define _POLL_H

#define POLLIN 0x0001
#define POLLPRI 0x0002
#define POLLOUT 0x0004
#define POLLERR 0x0008
#define POLLHUP 0x0010
#define POLLNVAL 0x0020

typedef unsigned int nfds_t;

struct pollfd {
    int fd;
    short events;
    short revents;
};

int poll(struct pollfd* records, nfds_t count, int timeout);

#endif
