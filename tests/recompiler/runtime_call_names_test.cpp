// The runtime-call name tables checked whole, entry by entry and in order, against the lists as the runtime
// documents them, written here independently of the tables under test.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string_view>

#include "eegen/ps2_runtime_calls.h"

namespace {

// The kernel's system calls reached through "ps2_syscalls::", in lookup order.
constexpr std::string_view kExpectedSyscalls[] = {
    "FlushCache", "iFlushCache", "ResetEE", "SetMemoryMode", "InitThread", "CreateThread", "DeleteThread",
    "StartThread", "ExitThread", "ExitDeleteThread", "TerminateThread", "SuspendThread", "ResumeThread",
    "GetThreadId", "ReferThreadStatus", "iReferThreadStatus", "SleepThread", "WakeupThread", "iWakeupThread",
    "CancelWakeupThread", "iCancelWakeupThread", "ChangeThreadPriority", "iChangeThreadPriority",
    "RotateThreadReadyQueue", "iRotateThreadReadyQueue", "ReleaseWaitThread", "iReleaseWaitThread", "CreateSema",
    "DeleteSema", "SignalSema", "iSignalSema", "WaitSema", "PollSema", "iPollSema", "ReferSemaStatus",
    "iReferSemaStatus", "CreateEventFlag", "DeleteEventFlag", "SetEventFlag", "iSetEventFlag", "ClearEventFlag",
    "iClearEventFlag", "WaitEventFlag", "PollEventFlag", "iPollEventFlag", "ReferEventFlagStatus",
    "iReferEventFlagStatus", "InitAlarm", "SetAlarm", "iSetAlarm", "CancelAlarm", "iCancelAlarm", "ReleaseAlarm",
    "iReleaseAlarm", "AddIntcHandler", "AddIntcHandler2", "RemoveIntcHandler", "AddDmacHandler", "AddDmacHandler2",
    "RemoveDmacHandler", "EnableIntc", "iEnableIntc", "DisableIntc", "iDisableIntc", "EnableDmac", "iEnableDmac",
    "DisableDmac", "iDisableDmac", "SifStopModule", "SifLoadModule", "SifInitRpc", "SifBindRpc", "SifCallRpc",
    "SifRegisterRpc", "SifCheckStatRpc", "SifSetRpcQueue", "SifRemoveRpcQueue", "SifRemoveRpc", "sceSifCallRpc",
    "sceSifSendCmd", "sceRpcGetPacket", "fioOpen", "fioClose", "fioRead", "fioWrite", "fioLseek", "fioMkdir",
    "fioChdir", "fioRmdir", "fioGetstat", "fioRemove", "SetGsCrt", "GsSetCrt", "GsGetIMR", "iGsGetIMR", "GsPutIMR",
    "iGsPutIMR", "SetVSyncFlag", "SetSyscall", "GsSetVideoMode", "GetOsdConfigParam", "SetOsdConfigParam",
    "GetOsdConfigParam2", "SetOsdConfigParam2", "EnableCache", "DisableCache", "GetRomName", "SifLoadElfPart",
    "sceSifLoadElf", "sceSifLoadElfPart", "sceSifLoadModule", "sceSifLoadModuleBuffer", "SetupThread", "EndOfHeap",
    "GetMemorySize", "InitTLB", "Deci2Call", "QueryBootMode", "GetThreadTLS", "Copy", "GetEntryAddress",
    "RegisterExitHandler"};

// The library routines reached through "ps2_stubs::", in lookup order (sceSifLoadElfPart twice).
constexpr std::string_view kExpectedStubs[] = {
    "ret0", "ret1", "reta0", "calloc_r", "free_r", "realloc_r", "memalign_r", "malloc_r", "malloc_extend_top",
    "malloc_trim_r", "mbtowc_r", "printf_r", "__malloc_lock", "__malloc_unlock", "abs", "__ieee754_rem_pio2f",
    "__kernel_cosf", "__kernel_sinf", "atan", "atan2", "calloc", "ceil", "close", "cos", "exit", "exp", "fabs",
    "fclose", "fflush", "floor", "fopen", "fprintf", "fread", "free", "fseek", "fstat", "ftell", "fwrite", "getpid",
    "log", "log10", "lseek", "malloc", "memalign", "memclr", "memchr", "memcmp", "memcpy", "memmove", "memset",
    "open", "pow", "printf", "puts", "rand", "read", "realloc", "sin", "snprintf", "sprintf", "sqrt", "srand",
    "stat", "strcasecmp", "strcat", "strchr", "strcmp", "strcpy", "strlen", "strncat", "strncmp", "strncpy",
    "strrchr", "strstr", "tan", "vfprintf", "vsprintf", "write", "__divdi3", "DmaAddr", "builtin_set_imask",
    "sceCdRI", "sceCdRM", "sceDevVif0Reset", "sceDevVu0Reset", "sceFsDbChk", "sceFsIntrSigSema", "sceFsSemExit",
    "sceFsSemInit", "sceFsSigSema", "sceIDC", "sceMpegFlush", "sceRpcFreePacket", "sceRpcGetFPacket",
    "sceRpcGetFPacket2", "sceSDC", "sceSifCmdIntrHdlr", "sceSifLoadElfPart", "sceSifLoadModule", "sceSifSendCmd",
    "sceVu0ecossin", "mcCallMessageTypeSe", "mcCheckReadStartConfigFile", "mcCheckReadStartSaveFile",
    "mcCheckWriteStartConfigFile", "mcCheckWriteStartSaveFile", "mcCreateConfigInit", "mcCreateFileSelectWindow",
    "mcCreateIconInit", "mcCreateSaveFileInit", "mcDispFileName", "mcDispFileNumber", "mcDispWindowCurSol",
    "mcDispWindowFoundtion", "mcDisplayFileSelectWindow", "mcDisplaySelectFileInfo",
    "mcDisplaySelectFileInfoMesCount", "mcGetConfigCapacitySize", "mcGetFileSelectWindowCursol",
    "mcGetFreeCapacitySize", "mcGetIconCapacitySize", "mcGetIconFileCapacitySize", "mcGetPortSelectDirInfo",
    "mcGetSaveFileCapacitySize", "mcGetStringEnd", "mcMoveFileSelectWindowCursor", "mcNewCreateConfigFile",
    "mcNewCreateIcon", "mcNewCreateSaveFile", "mcReadIconData", "mcReadStartConfigFile", "mcReadStartSaveFile",
    "mcSelectFileInfoInit", "mcSelectSaveFileCheck", "mcSetFileSelectWindowCursol",
    "mcSetFileSelectWindowCursolInit", "mcSetStringSaveFile", "mcSetTyepWriteMode", "mcWriteIconData",
    "mcWriteStartConfigFile", "mcWriteStartSaveFile", "mceGetInfoApdx", "mceIntrReadFixAlign", "mceStorePwd",
    "sceCdApplyNCmd", "sceCdBreak", "sceCdCallback", "sceCdChangeThreadPriority", "sceCdDelayThread",
    "sceCdDiskReady", "sceCdGetDiskType", "sceCdGetError", "sceCdGetReadPos", "sceCdGetToc", "sceCdInit",
    "sceCdInitEeCB", "sceCdIntToPos", "sceCdMmode", "sceCdNcmdDiskReady", "sceCdPause", "sceCdPosToInt",
    "sceCdRead", "sceCdReadChain", "sceCdReadClock", "sceCdReadIOPm", "sceCdSearchFile", "sceCdSeek", "sceCdStInit",
    "sceCdStPause", "sceCdStRead", "sceCdStResume", "sceCdStSeek", "sceCdStSeekF", "sceCdStStart", "sceCdStStat",
    "sceCdStStop", "sceCdStandby", "sceCdStatus", "sceCdStop", "sceCdStream", "sceCdSync", "sceCdSyncS",
    "sceCdTrayReq", "sceClose", "sceDeci2Close", "sceDeci2ExLock", "sceDeci2ExRecv", "sceDeci2ExReqSend",
    "sceDeci2ExSend", "sceDeci2ExUnLock", "sceDeci2Open", "sceDeci2Poll", "sceDeci2ReqSend", "sceDmaCallback",
    "sceDmaDebug", "sceDmaGetChan", "sceDmaGetEnv", "sceDmaLastSyncTime", "sceDmaPause", "sceDmaPutEnv",
    "sceDmaPutStallAddr", "sceDmaRecv", "sceDmaRecvI", "sceDmaRecvN", "sceDmaReset", "sceDmaRestart", "sceDmaSend",
    "sceDmaSendI", "sceDmaSendM", "sceDmaSendN", "sceDmaSync", "sceDmaSyncN", "sceDmaWatch", "sceFsInit",
    "sceFsReset", "sceGifPkAddGsAD", "sceGifPkAddGsData", "sceGifPkCloseGifTag", "sceGifPkCnt", "sceGifPkEnd",
    "sceGifPkInit", "sceGifPkOpenGifTag", "sceGifPkRef", "sceGifPkRefLoadImage", "sceGifPkReset", "sceGifPkReserve",
    "sceGifPkTerminate", "sceGsExecLoadImage", "sceGsExecStoreImage", "sceGsGetGParam", "sceGsPutDispEnv",
    "sceGsPutDrawEnv", "sceGsResetGraph", "sceGsResetPath", "sceGsSetDefClear", "sceGsSetDefDBuffDc",
    "sceGsSetDefDBuff", "sceGsSetDefDispEnv", "sceGsSetDefDrawEnv", "sceGsSetDefDrawEnv2", "sceGsSetDefLoadImage",
    "sceGsSetDefStoreImage", "sceGsSwapDBuffDc", "sceGsSwapDBuff", "sceGsSyncPath", "sceGsSyncV",
    "sceGsSyncVCallback", "sceGszbufaddr", "sceVif1PkAddGsAD", "sceVif1PkAlign", "sceVif1PkCall",
    "sceVif1PkCloseDirectCode", "sceVif1PkCloseGifTag", "sceVif1PkCnt", "sceVif1PkEnd", "sceVif1PkInit",
    "sceVif1PkOpenDirectCode", "sceVif1PkOpenGifTag", "sceVif1PkReset", "sceVif1PkReserve", "sceVif1PkTerminate",
    "sceeFontInit", "sceeFontLoadFont", "sceeFontPrintfAt", "sceeFontPrintfAt2", "sceeFontGenerateString",
    "sceeFontClose", "sceeFontSetColour", "sceeFontSetMode", "sceeFontSetFont", "sceeFontSetScale", "sceIoctl",
    "sceIpuInit", "sceIpuRestartDMA", "sceIpuStopDMA", "sceIpuSync", "sceLseek", "sceMcChangeThreadPriority",
    "sceMcChdir", "sceMcClose", "sceMcDelete", "sceMcEnd", "sceMcFlush", "sceMcFormat", "sceMcGetDir",
    "sceMcGetEntSpace", "sceMcGetInfo", "sceMcGetSlotMax", "sceMcInit", "sceMcMkdir", "sceMcOpen", "sceMcRead",
    "sceMcRename", "sceMcSeek", "sceMcSetFileInfo", "sceMcSync", "sceMcUnformat", "sceMcWrite", "sceMpegAddBs",
    "sceMpegAddCallback", "sceMpegAddStrCallback", "sceMpegClearRefBuff", "sceMpegCreate", "sceMpegDelete",
    "sceMpegDemuxPss", "sceMpegDemuxPssRing", "sceMpegDispCenterOffX", "sceMpegDispCenterOffY", "sceMpegDispHeight",
    "sceMpegDispWidth", "sceMpegGetDecodeMode", "sceMpegGetPicture", "sceMpegGetPictureRAW8",
    "sceMpegGetPictureRAW8xy", "sceMpegInit", "sceMpegIsEnd", "sceMpegIsRefBuffEmpty", "sceMpegReset",
    "sceMpegResetDefaultPtsGap", "sceMpegSetDecodeMode", "sceMpegSetDefaultPtsGap", "sceMpegSetImageBuff",
    "sceOpen", "scePadEnd", "scePadEnterPressMode", "scePadExitPressMode", "scePadGetButtonMask", "scePadGetDmaStr",
    "scePadGetFrameCount", "scePadGetModVersion", "scePadGetPortMax", "scePadGetReqState", "scePadGetSlotMax",
    "scePadGetState", "scePadInfoAct", "scePadInfoComb", "scePadInfoMode", "scePadInfoPressMode", "scePadInit",
    "scePadInit2", "scePadPortClose", "scePadPortOpen", "scePadRead", "scePadReqIntToStr", "scePadSetActAlign",
    "scePadSetActDirect", "scePadSetButtonInfo", "scePadSetMainMode", "scePadSetReqState", "scePadSetVrefParam",
    "scePadSetWarningLevel", "scePadStateIntToStr", "scePrintf", "sceRead", "sceResetttyinit", "sceSSyn_BreakAtick",
    "sceSSyn_ClearBreakAtick", "sceSSyn_SendExcMsg", "sceSSyn_SendNrpnMsg", "sceSSyn_SendRpnMsg",
    "sceSSyn_SendShortMsg", "sceSSyn_SetChPriority", "sceSSyn_SetMasterVolume", "sceSSyn_SetOutPortVolume",
    "sceSSyn_SetOutputAssign", "sceSSyn_SetOutputMode", "sceSSyn_SetPortMaxPoly", "sceSSyn_SetPortVolume",
    "sceSSyn_SetTvaEnvMode", "sceSdCallBack", "sceSdRemote", "sceSdRemoteInit", "sceSdTransToIOP",
    "sceSetBrokenLink", "sceSetPtm", "sceSifAddCmdHandler", "sceSifAllocIopHeap", "sceSifAllocSysMemory",
    "sceSifBindRpc", "sceSifCheckStatRpc", "sceSifDmaStat", "sceSifExecRequest", "sceSifExitCmd", "sceSifExitRpc",
    "sceSifFreeIopHeap", "sceSifFreeSysMemory", "sceSifGetDataTable", "sceSifGetIopAddr", "sceSifGetNextRequest",
    "sceSifGetOtherData", "sceSifGetReg", "sceSifGetSreg", "sceSifInitCmd", "sceSifInitIopHeap", "sceSifInitRpc",
    "sceSifIsAliveIop", "sceSifLoadElf", "sceSifLoadElfPart", "sceSifLoadFileReset", "sceSifLoadIopHeap",
    "sceSifLoadModuleBuffer", "sceSifRebootIop", "sceSifRegisterRpc", "sceSifRemoveCmdHandler", "sceSifRemoveRpc",
    "sceSifRemoveRpcQueue", "sceSifResetIop", "sceSifRpcLoop", "sceSifSetCmdBuffer", "sceSifSetDChain",
    "sceSifSetDma", "isceSifSetDChain", "isceSifSetDma", "sceSifSetIopAddr", "sceSifSetReg", "sceSifSetRpcQueue",
    "sceSifSetSreg", "sceSifSetSysCmdBuffer", "sceSifStopDma", "sceSifSyncIop", "sceSifWriteBackDCache",
    "sceSynthSizerLfoTriangle", "sceSynthesizerAmpProcI", "sceSynthesizerAmpProcNI",
    "sceSynthesizerAssignAllNoteOff", "sceSynthesizerAssignAllSoundOff", "sceSynthesizerAssignHoldChange",
    "sceSynthesizerAssignNoteOff", "sceSynthesizerAssignNoteOn", "sceSynthesizerCalcEnv",
    "sceSynthesizerCalcPortamentPitch", "sceSynthesizerCalcTvfCoefAll", "sceSynthesizerCalcTvfCoefF0",
    "sceSynthesizerCent2PhaseInc", "sceSynthesizerChangeEffectSend", "sceSynthesizerChangeHsPanpot",
    "sceSynthesizerChangeNrpnCutOff", "sceSynthesizerChangeNrpnLfoDepth", "sceSynthesizerChangeNrpnLfoRate",
    "sceSynthesizerChangeOutAttrib", "sceSynthesizerChangeOutVol", "sceSynthesizerChangePanpot",
    "sceSynthesizerChangePartBendSens", "sceSynthesizerChangePartExpression",
    "sceSynthesizerChangePartHsExpression", "sceSynthesizerChangePartHsPitchBend",
    "sceSynthesizerChangePartModuration", "sceSynthesizerChangePartPitchBend", "sceSynthesizerChangePartVolume",
    "sceSynthesizerChangePortamento", "sceSynthesizerChangePortamentoTime", "sceSynthesizerClearKeyMap",
    "sceSynthesizerClearSpr", "sceSynthesizerCopyOutput", "sceSynthesizerDmaFromSPR", "sceSynthesizerDmaSpr",
    "sceSynthesizerDmaToSPR", "sceSynthesizerGetPartOutLevel", "sceSynthesizerGetPartial",
    "sceSynthesizerGetSampleParam", "sceSynthesizerHsMessage", "sceSynthesizerLfoNone", "sceSynthesizerLfoProc",
    "sceSynthesizerLfoSawDown", "sceSynthesizerLfoSawUp", "sceSynthesizerLfoSquare", "sceSynthesizerReadNoise",
    "sceSynthesizerReadNoiseAdd", "sceSynthesizerReadSample16", "sceSynthesizerReadSample16Add",
    "sceSynthesizerReadSample8", "sceSynthesizerReadSample8Add", "sceSynthesizerResetPart",
    "sceSynthesizerRestorDma", "sceSynthesizerSelectPatch", "sceSynthesizerSendShortMessage",
    "sceSynthesizerSetMasterVolume", "sceSynthesizerSetRVoice", "sceSynthesizerSetupDma", "sceSynthesizerSetupLfo",
    "sceSynthesizerSetupMidiModuration", "sceSynthesizerSetupMidiPanpot", "sceSynthesizerSetupNewNoise",
    "sceSynthesizerSetupReleaseEnv", "sceSynthesizerSetupTruncateTvaEnv", "sceSynthesizerSetupTruncateTvfPitchEnv",
    "sceSynthesizerSetuptEnv", "sceSynthesizerTonegenerator", "sceSynthesizerTransposeMatrix",
    "sceSynthesizerTvfProcI", "sceSynthesizerTvfProcNI", "sceSynthesizerWaitDmaFromSPR",
    "sceSynthesizerWaitDmaToSPR", "sceSynthsizerGetDrumPatch", "sceSynthsizerGetMeloPatch", "sceSynthsizerLfoNoise",
    "sceTtyHandler", "sceTtyInit", "sceTtyRead", "sceTtyWrite", "sceVpu0Reset", "sceVu0AddVector",
    "sceVu0ApplyMatrix", "sceVu0CameraMatrix", "sceVu0ClampVector", "sceVu0ClipAll", "sceVu0ClipScreen",
    "sceVu0ClipScreen3", "sceVu0CopyMatrix", "sceVu0CopyVector", "sceVu0CopyVectorXYZ", "sceVu0DivVector",
    "sceVu0DivVectorXYZ", "sceVu0DropShadowMatrix", "sceVu0FTOI0Vector", "sceVu0FTOI4Vector", "sceVu0ITOF0Vector",
    "sceVu0ITOF12Vector", "sceVu0ITOF4Vector", "sceVu0InnerProduct", "sceVu0InterVector", "sceVu0InterVectorXYZ",
    "sceVu0InversMatrix", "sceVu0LightColorMatrix", "sceVu0MulMatrix", "sceVu0MulVector", "sceVu0NormalLightMatrix",
    "sceVu0Normalize", "sceVu0OuterProduct", "sceVu0RotMatrix", "sceVu0RotMatrixX", "sceVu0RotMatrixY",
    "sceVu0RotMatrixZ", "sceVu0RotTransPers", "sceVu0RotTransPersN", "sceVu0ScaleVector", "sceVu0ScaleVectorXYZ",
    "sceVu0SubVector", "sceVu0TransMatrix", "sceVu0TransposeMatrix", "sceVu0UnitMatrix", "sceVu0ViewScreenMatrix",
    "sceWrite"};

template <size_t N, size_t M>
void expectSameEntries(const std::array<std::string_view, N>& table, const std::string_view (&expected)[M]) {
    ASSERT_EQ(N, M);
    for (size_t i = 0; i < N; ++i) EXPECT_EQ(table[i], expected[i]) << "entry " << i;
}

TEST(RecompilerRuntimeCalls, SyscallTableHoldsEveryNameInOrder) {
    expectSameEntries(ps2_runtime_calls::kSyscallNames, kExpectedSyscalls);
}

TEST(RecompilerRuntimeCalls, StubTableHoldsEveryNameInOrder) {
    expectSameEntries(ps2_runtime_calls::kStubNames, kExpectedStubs);
}

}  // namespace
