export { Busy } from "./Busy";
export { Icon, type IconProps } from "./Icon";
export { IconButton, type IconButtonProps, type TipAlign, type TipSide } from "./IconButton";
export { namedIcons, type IconName, type IconSource } from "./icons";
