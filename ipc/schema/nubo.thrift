namespace cpp orvix.nubo

struct NuboIpcArg {
  1: required string nameSpace,
  2: required string method,
  3: required map<string, string> argMap,
}
