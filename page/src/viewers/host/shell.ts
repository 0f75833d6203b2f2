// The shell calls a viewer may make: whether it runs in the shell, and opening links outside.
export { inShell, opener } from "../../ground/bridge";
