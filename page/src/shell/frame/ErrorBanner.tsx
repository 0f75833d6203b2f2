import { Icon, IconButton } from "../kit";

export function ErrorBanner({ text, onDismiss }: { text: string; onDismiss: () => void }) {
  return (
    <div className="banner" role="alert">
      <Icon name="warning" />
      <span className="banner-text" title={text}>
        {text}
      </span>
      <IconButton label="Dismiss" icon="close" align="end" onClick={onDismiss} />
    </div>
  );
}
