// Test stand-ins for the runtime's kernel system calls: each records that it ran.
#pragma once

// The runtime object the include path names first: a runtime folder of its own may stand in for this one.
#include <ps2_runtime.h>

// Every routine the emitted code may call through the "ps2_syscalls::" prefix.
#define PS2_TEST_SYSCALL_NAMES(X) \
    X(FlushCache) X(iFlushCache) X(ResetEE) X(SetMemoryMode) X(InitThread) X(CreateThread) X(DeleteThread) \
    X(StartThread) X(ExitThread) X(ExitDeleteThread) X(TerminateThread) X(SuspendThread) X(ResumeThread) \
    X(GetThreadId) X(ReferThreadStatus) X(iReferThreadStatus) X(SleepThread) X(WakeupThread) X(iWakeupThread) \
    X(CancelWakeupThread) X(iCancelWakeupThread) X(ChangeThreadPriority) X(iChangeThreadPriority) X(RotateThreadReadyQueue) \
    X(iRotateThreadReadyQueue) X(ReleaseWaitThread) X(iReleaseWaitThread) X(CreateSema) X(DeleteSema) X(SignalSema) \
    X(iSignalSema) X(WaitSema) X(PollSema) X(iPollSema) X(ReferSemaStatus) X(iReferSemaStatus) X(CreateEventFlag) \
    X(DeleteEventFlag) X(SetEventFlag) X(iSetEventFlag) X(ClearEventFlag) X(iClearEventFlag) X(WaitEventFlag) \
    X(PollEventFlag) X(iPollEventFlag) X(ReferEventFlagStatus) X(iReferEventFlagStatus) X(InitAlarm) X(SetAlarm) \
    X(iSetAlarm) X(CancelAlarm) X(iCancelAlarm) X(ReleaseAlarm) X(iReleaseAlarm) X(AddIntcHandler) X(AddIntcHandler2) \
    X(RemoveIntcHandler) X(AddDmacHandler) X(AddDmacHandler2) X(RemoveDmacHandler) X(EnableIntc) X(iEnableIntc) \
    X(DisableIntc) X(iDisableIntc) X(EnableDmac) X(iEnableDmac) X(DisableDmac) X(iDisableDmac) X(SifStopModule) \
    X(SifLoadModule) X(SifInitRpc) X(SifBindRpc) X(SifCallRpc) X(SifRegisterRpc) X(SifCheckStatRpc) X(SifSetRpcQueue) \
    X(SifRemoveRpcQueue) X(SifRemoveRpc) X(sceSifCallRpc) X(sceSifSendCmd) X(sceRpcGetPacket) X(fioOpen) \
    X(fioClose) X(fioRead) X(fioWrite) X(fioLseek) X(fioMkdir) X(fioChdir) X(fioRmdir) X(fioGetstat) X(fioRemove) \
    X(SetGsCrt) X(GsSetCrt) X(GsGetIMR) X(iGsGetIMR) X(GsPutIMR) X(iGsPutIMR) X(SetVSyncFlag) X(SetSyscall) \
    X(GsSetVideoMode) X(GetOsdConfigParam) X(SetOsdConfigParam) X(GetOsdConfigParam2) X(SetOsdConfigParam2) \
    X(EnableCache) X(DisableCache) X(GetRomName) X(SifLoadElfPart) X(sceSifLoadElf) X(sceSifLoadElfPart) \
    X(sceSifLoadModule) X(sceSifLoadModuleBuffer) X(SetupThread) X(EndOfHeap) X(GetMemorySize) X(InitTLB) \
    X(Deci2Call) X(QueryBootMode) X(GetThreadTLS) X(Copy) X(GetEntryAddress) X(RegisterExitHandler)

namespace ps2_syscalls {

// Each routine records its qualified name in the runtime, so tests can see which one ran.
#define ORVANE_TEST_DEFINE_ROUTINE(name) \
    inline void name(uint8_t*, R5900Context*, PS2Runtime* runtime) { runtime->recordRoutineCall("ps2_syscalls::" #name); }
PS2_TEST_SYSCALL_NAMES(ORVANE_TEST_DEFINE_ROUTINE)
#undef ORVANE_TEST_DEFINE_ROUTINE

}  // namespace ps2_syscalls
